// Saving a 2448 x 2048 BGR8 image: our writers beside OpenCV's cv::imwrite
// with the same settings, in one run. Each round saves once with every
// writer of every case, rotating which goes first, so drift of a shared
// machine hits all alike; the table gives the medians, the ratio OpenCV / ours
// (above 1: ours is faster) and both file sizes. OpenCV's imwrite codes on one
// thread: the like-for-like ratio is ours on one thread beside it; ours on N
// threads (one per processor, or KESTRAVON_BENCH_WRITER_THREADS) stands beside
// it labelled as such.
//   build/bench/imagesave/bench_imagesave [rounds] [directory]
// Files go to /dev/shm by default, so the disk does not enter the figures.
// The registered Google Benchmark cases time each writer alone (ours on N threads):
//   build/bench/imagesave/bench_imagesave --benchmark_filter=PNG
//
// JPEG 2000: OpenCV codes with the reversible 5/3 wavelet and no component
// transform at any rate; ours runs with the same coding here (its own choice
// for lossy files is the 9/7 wavelet with the transform). PNG: our levels
// 0..9 are zlib's scale run by libdeflate at another level; the run prints
// the mapping and each level's file beside zlib's (OpenCV's) at that level.
//
// The image is camera-like: smooth shading, a texture of a few frequencies and
// a little sensor noise, different in each channel.

#include "image/save/FormatWriters.h"
#include "image/save/ImageFileWriter.h"
#include "image/save/OutputFile.h"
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
#include <thread>
#include <vector>

namespace {

using namespace Kestravon;
using Kestravon::Detail::PixelView;
using Kestravon::Detail::SampleLayout;
using Kestravon::Detail::WriteImageFile;

constexpr uint32_t kWidth = 2448;
constexpr uint32_t kHeight = 2048;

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

std::string directory = "/dev/shm";

struct Case {
  const char* name;
  const char* extension;
  // Ours: a file format with its option record, or a writer of its own.
  ImageFileFormat format;
  std::vector<uint8_t> options;
  std::vector<int> opencvParams;
  std::function<void(const std::string&)> write;
};

// OpenCV's JPEG 2000 coding (reversible 5/3, no component transform) at
// 1000 / COMPRESSION_X1000 : 1 (1000: lossless).
Case Jpeg2000(const char* name, int x1000) {
  const Detail::Jpeg2000Coding coding{static_cast<uint32_t>(1000 / x1000), true, false};
  return {name,
          "jp2",
          ImageFileFormat::Jpeg2000,
          {},
          {cv::IMWRITE_JPEG2000_COMPRESSION_X1000, x1000},
          [coding](const std::string& path) {
            Detail::OutputFile out(path);
            Detail::WriteJpeg2000(out, View(), coding, false);
            out.Commit();
          }};
}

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
  return {
      {"JPEG q75", "jpg", ImageFileFormat::Jpeg, Bytes(jpeg75), {cv::IMWRITE_JPEG_QUALITY, 75}, {}},
      {"JPEG q95", "jpg", ImageFileFormat::Jpeg, Bytes(jpeg95), {cv::IMWRITE_JPEG_QUALITY, 95}, {}},
      {"JPEG q75 progressive",
       "jpg",
       ImageFileFormat::Jpeg,
       Bytes(progressive),
       {cv::IMWRITE_JPEG_QUALITY, 75, cv::IMWRITE_JPEG_PROGRESSIVE, 1},
       {}},
      // OpenCV's TIFF compression numbers are the TIFF tags: 5 LZW, 1 none, 8 Adobe Deflate, 32773 PackBits
      // (OpenCV cannot write JPEG-compressed TIFF: its one-row strips do not fit JPEG's blocks).
      {"TIFF LZW", "tif", ImageFileFormat::Tiff, Bytes(lzw), {cv::IMWRITE_TIFF_COMPRESSION, 5}, {}},
      {"TIFF none", "tif", ImageFileFormat::Tiff, Bytes(none), {cv::IMWRITE_TIFF_COMPRESSION, 1}, {}},
      {"TIFF Deflate", "tif", ImageFileFormat::Tiff, Bytes(deflate), {cv::IMWRITE_TIFF_COMPRESSION, 8}, {}},
      {"TIFF PackBits", "tif", ImageFileFormat::Tiff, Bytes(packBits), {cv::IMWRITE_TIFF_COMPRESSION, 32773}, {}},
      {"PNG level 6", "png", ImageFileFormat::Png, Bytes(png6), {cv::IMWRITE_PNG_COMPRESSION, 6}, {}},
      {"PNG level 1", "png", ImageFileFormat::Png, Bytes(png1), {cv::IMWRITE_PNG_COMPRESSION, 1}, {}},
      Jpeg2000("JPEG 2000 20:1 5/3", 50),
      Jpeg2000("JPEG 2000 lossless 5/3", 1000),
  };
}

std::string PathFor(const Case& c, const char* who) {
  std::string name = c.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), ':', '-');
  std::replace(name.begin(), name.end(), '/', '-');
  return directory + "/kvbench_" + who + "_" + name + "." + c.extension;
}

void SaveOurs(const Case& c) {
  const std::string path = PathFor(c, "ours");
  if (c.write)
    c.write(path);
  else
    WriteImageFile(path, c.format, View(), c.options.data());
}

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

// Each level's file, ours beside zlib's through OpenCV: ours may be no larger.
void ComparePngLevels() {
  std::printf("\nPNG levels: zlib's scale, ours run by libdeflate at the level shown\n");
  std::printf("%-6s %10s %12s %12s\n", "level", "libdeflate", "ours bytes", "zlib bytes");
  for (uint32_t level = 0; level <= 9; ++level) {
    PNGOption option;
    option.compressionLevel = level;
    const Case c{"PNG level", "png", ImageFileFormat::Png, Bytes(option), {cv::IMWRITE_PNG_COMPRESSION, int(level)},
                 {}};
    SaveOurs(c);
    SaveOpenCV(c);
    const uint64_t ours = FileBytes(PathFor(c, "ours")), zlib = FileBytes(PathFor(c, "opencv"));
    std::printf("%-6u %10d %12llu %12llu%s\n", level, Detail::PngDeflateLevel(level),
                static_cast<unsigned long long>(ours), static_cast<unsigned long long>(zlib),
                ours <= zlib ? "" : "  LARGER");
    std::filesystem::remove(PathFor(c, "ours"));
    std::filesystem::remove(PathFor(c, "opencv"));
  }
}

void Compare(int rounds, uint32_t threads) {
  const std::vector<Case> cases = Cases();
  std::vector<std::vector<double>> single(cases.size()), many(cases.size()), opencv(cases.size());
  View();
  const auto ours = [&](const Case& c, uint32_t n) {
    Detail::SetWriterThreads(n);
    return Seconds([&] { SaveOurs(c); });
  };
  for (const Case& c : cases) {  // warm up: page in the libraries and the files
    ours(c, 1);
    SaveOpenCV(c);
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < cases.size(); ++i) {
      // Rotate which goes first, so none always finds the caches in another's state.
      for (int k = 0; k < 3; ++k) {
        switch ((round + k) % 3) {
          case 0:
            single[i].push_back(ours(cases[i], 1));
            break;
          case 1:
            opencv[i].push_back(Seconds([&] { SaveOpenCV(cases[i]); }));
            break;
          default:
            many[i].push_back(ours(cases[i], threads));
        }
      }
    }
  }
  std::printf("%u x %u BGR8, %d rounds; medians; OpenCV's imwrite on 1 thread, ours on 1 and on %u threads\n", kWidth,
              kHeight, rounds, threads);
  std::printf("%-24s %9s %9s %7s %13s %9s %13s %11s %11s\n", "case", "ours 1 ms", "OpenCV ms", "ratio", "q1-q3",
              ("ours " + std::to_string(threads)).c_str(), "ratio 1 vs N", "ours bytes", "OpenCV bytes");
  for (size_t i = 0; i < cases.size(); ++i) {
    const double a = Median(single[i]), b = Median(opencv[i]), n = Median(many[i]);
    std::vector<double> ratios;
    for (size_t r = 0; r < opencv[i].size(); ++r) ratios.push_back(opencv[i][r] / single[i][r]);
    std::sort(ratios.begin(), ratios.end());
    char spread[32];
    std::snprintf(spread, sizeof spread, "%.2f-%.2f", ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4]);
    std::printf("%-24s %9.1f %9.1f %7.2f %13s %9.1f %13.2f %11llu %11llu\n", cases[i].name, a * 1e3, b * 1e3, b / a,
                spread, n * 1e3, b / n, static_cast<unsigned long long>(FileBytes(PathFor(cases[i], "ours"))),
                static_cast<unsigned long long>(FileBytes(PathFor(cases[i], "opencv"))));
  }
  std::printf("(ratio: OpenCV / ours on one thread each; ratio 1 vs N: OpenCV on one thread / ours on %u)\n", threads);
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
  uint32_t threads = std::max(1u, std::thread::hardware_concurrency());
  if (const char* n = std::getenv("KESTRAVON_BENCH_WRITER_THREADS")) threads = std::max(1, std::atoi(n));
  if (argc > 1 && std::strncmp(argv[1], "--benchmark", 11) == 0) {
    Detail::SetWriterThreads(threads);
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (argc > 2) directory = argv[2];
  Compare(rounds, threads);
  ComparePngLevels();
  return 0;
}
