// The object layer's images beside the native calls they forward to, in one
// run, through the public headers and the shared libraries as applications
// use them:
//   construction  ManagedImage around a caller's Mono8 buffer, bitmap view
//                 included, at 64 x 64 and 2448 x 2048 (no pixel is copied,
//                 so the two should cost the same), beside Image::Create over
//                 the same buffer;
//   Convert       ManagedImage::Convert beside Image::Convert at 2448 x 2048;
//   Save          ManagedImage::Save with an option record beside Image::Save
//                 with the native record, at 2448 x 2048, into /dev/shm.
// Each round runs every case once on each side, alternating which side goes
// first, so drift of a shared machine hits both alike. The table gives the
// median of each side with its interquartile range, the ratio of the medians
// object layer over native (1.00: no cost of its own) and the median of the
// ratios round by round, which a busy machine disturbs less.
//   build/bench/objectimage/bench_objectimage [rounds] [directory]

#include <Kestravon/Image.h>
#include <KestravonNET/KestravonNET.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace KestravonNET;
namespace K = Kestravon;

constexpr uint32_t kWidth = 2448;
constexpr uint32_t kHeight = 2048;
// Constructions per sample: one takes a few hundred nanoseconds.
constexpr int kConstructions = 2000;

std::string directory = "/dev/shm";

// Camera-like pixels: smooth shading, a texture of a few frequencies and a
// little noise, so that converters and encoders work as on real images.
std::vector<uint8_t> Picture(size_t channels) {
  std::vector<uint8_t> p(size_t{kWidth} * kHeight * channels);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double shade = 90.0 + 60.0 * std::sin(x / 310.0) * std::cos(y / 270.0);
      const double texture = 25.0 * std::sin(x / 7.0 + y / 11.0) * std::sin(y / 5.0);
      for (size_t c = 0; c < channels; ++c) {
        seed = seed * 1664525u + 1013904223u;
        const double v = shade + texture * (0.6 + 0.2 * c) + 20.0 * c + (static_cast<double>(seed >> 29) - 3.5);
        p[(size_t{y} * kWidth + x) * channels + c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  return p;
}

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * (v.size() - 1);
  const size_t i = static_cast<size_t>(at);
  return i + 1 < v.size() ? v[i] + (at - i) * (v[i + 1] - v[i]) : v[i];
}

struct Case {
  std::string name;
  double scale;  // seconds to the unit printed
  const char* unit;
  std::function<void()> managed;
  std::function<void()> native;
};

struct Pictures {
  std::vector<uint8_t> mono = Picture(1);
  std::vector<uint8_t> bgr = Picture(3);
  std::vector<uint8_t> small = std::vector<uint8_t>(64 * 64, 77);
};

std::string PathOf(const char* who, const char* name) { return directory + "/kvbench_objectimage_" + who + "_" + name; }

std::vector<Case> Cases(Pictures& p) {
  std::vector<Case> cases;
  const auto construct = [&](const char* name, uint32_t width, uint32_t height, uint8_t* data) {
    cases.push_back({name, 1e9 / kConstructions, "ns",
                     [=] {
                       for (int i = 0; i < kConstructions; ++i) {
                         ManagedImage image(width, height, 0, 0, PixelFormatEnums::Mono8, data);
                         if (!image.bitmap()) std::abort();
                       }
                     },
                     [=] {
                       for (int i = 0; i < kConstructions; ++i) {
                         K::ImagePtr image = K::Image::Create(width, height, 0, 0, K::PixelFormatEnums::Mono8, data);
                         if (!image) std::abort();
                       }
                     }});
  };
  construct("construct Mono8 64x64", 64, 64, p.small.data());
  construct("construct Mono8 2448x2048", kWidth, kHeight, p.mono.data());

  // Sources of the conversions, shared by both sides.
  auto bayer = std::make_shared<ManagedImage>(kWidth, kHeight, 0, 0, PixelFormatEnums::BayerRG8, p.mono.data());
  auto mono = std::make_shared<ManagedImage>(kWidth, kHeight, 0, 0, PixelFormatEnums::Mono8, p.mono.data());
  auto bgr = std::make_shared<ManagedImage>(kWidth, kHeight, 0, 0, PixelFormatEnums::BGR8, p.bgr.data());
  const auto convert = [&](const std::string& name, std::shared_ptr<ManagedImage> source, PixelFormatEnums format,
                           ColorProcessingAlgorithm algorithm) {
    const K::ImagePtr native = *source->GetNativeImagePointer();
    cases.push_back({name, 1e3, "ms", [=] { source->Convert(format, algorithm); },
                     [=] {
                       native->Convert(static_cast<K::PixelFormatEnums>(format),
                                       static_cast<K::ColorProcessingAlgorithm>(algorithm));
                     }});
  };
  convert("Convert BayerRG8 > BGR8 HQ", bayer, PixelFormatEnums::BGR8, ColorProcessingAlgorithm::HQ_LINEAR);
  convert("Convert BayerRG8 > BGR8 NN", bayer, PixelFormatEnums::BGR8, ColorProcessingAlgorithm::NEAREST_NEIGHBOR);
  convert("Convert BGR8 > Mono8", bgr, PixelFormatEnums::Mono8, ColorProcessingAlgorithm::DEFAULT);
  convert("Convert Mono8 > BGRa8", mono, PixelFormatEnums::BGRa8, ColorProcessingAlgorithm::DEFAULT);

  const auto save = [&](const char* name, std::shared_ptr<ManagedImage> source, const char* file,
                        std::function<void(ManagedImage&, const std::string&)> managed,
                        std::function<void(const K::Image&, const std::string&)> native) {
    const K::ImagePtr image = *source->GetNativeImagePointer();
    const std::string ours = PathOf("managed", file);
    const std::string theirs = PathOf("native", file);
    cases.push_back({name, 1e3, "ms", [=] { managed(*source, ours); }, [=] { native(*image, theirs); }});
  };
  save(
      "Save BGR8 JPEG q75", bgr, "q75.jpg",
      [](ManagedImage& i, const std::string& f) { i.Save(f, std::make_shared<JpegOption>()); },
      [](const K::Image& i, const std::string& f) { i.Save(f.c_str(), K::JPEGOption()); });
  save(
      "Save BGR8 PNG level 1", bgr, "l1.png",
      [](ManagedImage& i, const std::string& f) {
        auto o = std::make_shared<PngOption>();
        o->compressionLevel(1);
        i.Save(f, o);
      },
      [](const K::Image& i, const std::string& f) {
        K::PNGOption o;
        o.compressionLevel = 1;
        i.Save(f.c_str(), o);
      });
  save(
      "Save BGR8 TIFF none", bgr, "none.tif",
      [](ManagedImage& i, const std::string& f) {
        auto o = std::make_shared<TiffOption>();
        o->compression(TiffOption::CompressionMethod::None);
        i.Save(f, o);
      },
      [](const K::Image& i, const std::string& f) {
        K::TIFFOption o;
        o.compression = K::TIFFCompressionMethod::NONE;
        i.Save(f.c_str(), o);
      });
  save(
      "Save Mono8 BMP", mono, "grey.bmp",
      [](ManagedImage& i, const std::string& f) { i.Save(f, std::make_shared<BmpOption>()); },
      [](const K::Image& i, const std::string& f) { i.Save(f.c_str(), K::BMPOption()); });
  save(
      "Save Mono8 PGM by name", mono, "grey.pgm", [](ManagedImage& i, const std::string& f) { i.Save(f); },
      [](const K::Image& i, const std::string& f) { i.Save(f.c_str()); });
  return cases;
}

void Compare(int rounds) {
  Pictures pictures;
  const std::vector<Case> cases = Cases(pictures);
  std::vector<std::vector<double>> managed(cases.size()), native(cases.size());
  for (const Case& c : cases) {  // warm up: page in the libraries, the pictures and the files
    c.managed();
    c.native();
  }
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < cases.size(); ++i) {
      if (round % 2 == 0) {
        managed[i].push_back(Seconds(cases[i].managed));
        native[i].push_back(Seconds(cases[i].native));
      } else {
        native[i].push_back(Seconds(cases[i].native));
        managed[i].push_back(Seconds(cases[i].managed));
      }
    }
  }
  std::printf("%d rounds, each side alternating first; median [interquartile range]\n", rounds);
  std::printf("%-28s %28s %28s %8s %8s\n", "case", "object layer", "native", "ratio", "paired");
  const auto cell = [](const std::vector<double>& v, const Case& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3g %s [%.3g .. %.3g]", Quantile(v, 0.5) * c.scale, c.unit,
                  Quantile(v, 0.25) * c.scale, Quantile(v, 0.75) * c.scale);
    return std::string(text);
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<double> paired;
    for (size_t r = 0; r < managed[i].size(); ++r) paired.push_back(managed[i][r] / native[i][r]);
    std::printf("%-28s %28s %28s %8.3f %8.3f\n", cases[i].name.c_str(), cell(managed[i], cases[i]).c_str(),
                cell(native[i], cases[i]).c_str(), Quantile(managed[i], 0.5) / Quantile(native[i], 0.5),
                Quantile(paired, 0.5));
  }
  std::printf("construction, 2448x2048 over 64x64 (object layer): %.3f\n",
              Quantile(managed[1], 0.5) / Quantile(managed[0], 0.5));
  for (const char* who : {"managed", "native"})
    for (const char* file : {"q75.jpg", "l1.png", "none.tif", "grey.bmp", "grey.pgm"})
      std::filesystem::remove(PathOf(who, file));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  if (argc > 2) directory = argv[2];
  Compare(rounds);
  return 0;
}
