// Saving a 2448 x 2048 BGR8 image: our writers beside OpenCV's cv::imwrite
// with the same settings, in one run. Each round saves once with every
// writer of every case, alternating ours and OpenCV's, so drift of a shared
// machine hits both alike; the table gives the median of each, the ratio
// OpenCV / ours (above 1: ours is faster) and both file sizes.
//   build/bench/imagesave/bench_imagesave [rounds] [directory]
// Files go to /dev/shm by default, so the disk does not enter the figures.
// The registered Google Benchmark cases time each writer alone:
//   build/bench/imagesave/bench_imagesave --benchmark_filter=PNG
// KESTRAVON_BENCH_WRITER_THREADS=1 keeps our writers on one thread (the
// default is one per processor).
//
// The image is camera-like: smooth shading, a texture of a few frequencies and
// a little sensor noise, different in each channel.

#include "image/save/ImageFileWriter.h"
#include "image/save/WriterThreads.h"

#include <Kestravon/ImageFileOptions.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Kestravon;
using Kestravon::Detail::PixelView;
using Kestravon::Detail::SampleLayout;
using Kestravon::Detail::WriteImageFile;

constexpr uint32_t kWidth = 2448;
constexpr uint32_t kHeight = 2048;

std::string directory = "/dev/shm";

const cv::Mat& Image() {
  static const cv::Mat image = [] {
    cv::Mat m(kHeight, kWidth, CV_8UC3);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = m.ptr<uint8_t>(static_cast<int>(y));
      for (uint32_t x = 0; x < kWidth; ++x) {
        const double shade = 90.0 + 60.0 * std::sin(x / 310.0) * std::cos(y / 270.0);
        const double texture = 25.0 * std::sin(x / 7.0 + y / 11.0) * std::sin(y / 5.0);
        for (uint32_t c = 0; c < 3; ++c) {
          seed = seed * 1664525u + 1013904223u;
          const double noise = static_cast<double>(seed >> 29) - 3.5;  // -3.5 .. 3.5
          const double v = shade + texture * (0.6 + 0.2 * c) + 20.0 * c + noise;
          row[3 * x + c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
      }
    }
    return m;
  }();
  return image;
}

PixelView View() {
  const cv::Mat& m = Image();
  return PixelView{m.data, kWidth, kHeight, m.step[0], SampleLayout::BGR8};
}

template <typename Record>
std::vector<uint8_t> Bytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof(Record));
  std::memcpy(bytes.data(), &record, sizeof(Record));
  return bytes;
}

struct Case {
  const char* name;
  const char* extension;
  ImageFileFormat format;
  std::vector<uint8_t> options;
  std::vector<int> opencvParams;
};

std::vector<Case> Cases() {
  JPEGOption jpeg75;
  JPEGOption jpeg95;
  jpeg95.quality = 95;
  JPEGOption progressive;
  progressive.progressive = true;
  TIFFOption lzw;
  TIFFOption none;
  none.compression = TIFFCompressionMethod::NONE;
  TIFFOption deflate;
  deflate.compression = TIFFCompressionMethod::ADOBE_DEFLATE;
  TIFFOption packBits;
  packBits.compression = TIFFCompressionMethod::PACKBITS;
  PNGOption png6;
  PNGOption png1;
  png1.compressionLevel = 1;
  JPG2Option ratio16;
  JPG2Option lossless;
  lossless.quality = 1;
  return {
      {"JPEG q75", "jpg", ImageFileFormat::Jpeg, Bytes(jpeg75), {cv::IMWRITE_JPEG_QUALITY, 75}},
      {"JPEG q95", "jpg", ImageFileFormat::Jpeg, Bytes(jpeg95), {cv::IMWRITE_JPEG_QUALITY, 95}},
      {"JPEG q75 progressive",
       "jpg",
       ImageFileFormat::Jpeg,
       Bytes(progressive),
       {cv::IMWRITE_JPEG_QUALITY, 75, cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
      // OpenCV's TIFF compression numbers are the TIFF tags: 5 LZW, 1 none, 8 Adobe Deflate, 32773 PackBits
      // (OpenCV cannot write JPEG-compressed TIFF: its one-row strips do not fit JPEG's blocks).
      {"TIFF LZW", "tif", ImageFileFormat::Tiff, Bytes(lzw), {cv::IMWRITE_TIFF_COMPRESSION, 5}},
      {"TIFF none", "tif", ImageFileFormat::Tiff, Bytes(none), {cv::IMWRITE_TIFF_COMPRESSION, 1}},
      {"TIFF Deflate", "tif", ImageFileFormat::Tiff, Bytes(deflate), {cv::IMWRITE_TIFF_COMPRESSION, 8}},
      {"TIFF PackBits", "tif", ImageFileFormat::Tiff, Bytes(packBits), {cv::IMWRITE_TIFF_COMPRESSION, 32773}},
      {"PNG level 6", "png", ImageFileFormat::Png, Bytes(png6), {cv::IMWRITE_PNG_COMPRESSION, 6}},
      {"PNG level 1", "png", ImageFileFormat::Png, Bytes(png1), {cv::IMWRITE_PNG_COMPRESSION, 1}},
      // OpenCV's rate is 1000 / COMPRESSION_X1000: 62 is about 16:1, 1000 lossless.
      {"JPEG 2000 16:1",
       "jp2",
       ImageFileFormat::Jpeg2000,
       Bytes(ratio16),
       {cv::IMWRITE_JPEG2000_COMPRESSION_X1000, 62}},
      {"JPEG 2000 lossless",
       "jp2",
       ImageFileFormat::Jpeg2000,
       Bytes(lossless),
       {cv::IMWRITE_JPEG2000_COMPRESSION_X1000, 1000}},
  };
}

std::string PathFor(const Case& c, const char* who) {
  std::string name = c.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), ':', '-');
  return directory + "/kvbench_" + who + "_" + name + "." + c.extension;
}

void SaveOurs(const Case& c) { WriteImageFile(PathFor(c, "ours"), c.format, View(), c.options.data()); }

void SaveOpenCV(const Case& c) {
  if (!cv::imwrite(PathFor(c, "opencv"), Image(), c.opencvParams)) std::fprintf(stderr, "imwrite failed\n");
}

double Seconds(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

uint64_t FileBytes(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::file_size(path, ignored);
}

void Compare(int rounds) {
  const std::vector<Case> cases = Cases();
  std::vector<std::vector<double>> ours(cases.size()), opencv(cases.size());
  View();
  for (const Case& c : cases) {  // warm up: page in the libraries and the files
    SaveOurs(c);
    SaveOpenCV(c);
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < cases.size(); ++i) {
      // Alternate which goes first, so neither always finds the caches in the other's state.
      if (round % 2 == 0) {
        ours[i].push_back(Seconds([&] { SaveOurs(cases[i]); }));
        opencv[i].push_back(Seconds([&] { SaveOpenCV(cases[i]); }));
      } else {
        opencv[i].push_back(Seconds([&] { SaveOpenCV(cases[i]); }));
        ours[i].push_back(Seconds([&] { SaveOurs(cases[i]); }));
      }
    }
  }
  std::printf("%u x %u BGR8, %d rounds, writer threads %u; medians\n", kWidth, kHeight, rounds,
              Detail::WriterThreads());
  std::printf("%-22s %10s %10s %8s %12s %12s\n", "case", "ours ms", "OpenCV ms", "ratio", "ours bytes", "OpenCV bytes");
  for (size_t i = 0; i < cases.size(); ++i) {
    const double a = Median(ours[i]);
    const double b = Median(opencv[i]);
    std::printf("%-22s %10.1f %10.1f %8.2f %12llu %12llu\n", cases[i].name, a * 1e3, b * 1e3, b / a,
                static_cast<unsigned long long>(FileBytes(PathFor(cases[i], "ours"))),
                static_cast<unsigned long long>(FileBytes(PathFor(cases[i], "opencv"))));
  }
  for (const Case& c : cases) {
    std::filesystem::remove(PathFor(c, "ours"));
    std::filesystem::remove(PathFor(c, "opencv"));
  }
}

void RegisterBenchmarks() {
  static const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string("Ours/") + c.name).c_str(),
                                 [&c](benchmark::State& state) {
                                   for (auto _ : state) SaveOurs(c);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("OpenCV/") + c.name).c_str(),
                                 [&c](benchmark::State& state) {
                                   for (auto _ : state) SaveOpenCV(c);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* threads = std::getenv("KESTRAVON_BENCH_WRITER_THREADS")) {
    Detail::SetWriterThreads(static_cast<uint32_t>(std::atoi(threads)));
  }
  if (argc > 1 && std::strncmp(argv[1], "--benchmark", 11) == 0) {
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (argc > 2) directory = argv[2];
  Compare(rounds);
  return 0;
}
