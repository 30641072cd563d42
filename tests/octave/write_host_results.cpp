// Calls the plug-in files through the replacement host on real photos and
// writes every call (plug-in, inputs, outputs, printed text) to one file, so
// that an Octave script can repeat each call in Octave and require the same
// outputs, bit for bit.
//
// Usage: octave_host_results <output file>
//
// File format, a sequence of named arrays until the end of the file:
//   u32 name length, name bytes, u32 class code, u32 complex flag,
//   u32 dimension count, u64 dimensions..., real data, [imaginary data]
// Names are "<case>/<field>": plugin and printed (text as uint8), nlhs
// (double), in<i> and out<i>.  "photo/<file>" holds a photo as decoded here.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "mexhost.h"
#include "plugin_path.h"
#include "test_images.h"

namespace {

using mexhost::ArrayPtr;

class ResultFile {
 public:
  explicit ResultFile(const std::string& path) : out_(path, std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot write " + path);
  }

  void Write(const std::string& name, const mxArray* array) {
    const mxClassID classId = mexhost::ClassIdOf(array);
    const std::vector<std::size_t> dims = mexhost::DimsOf(array);
    const bool complex = mexhost::IsComplex(array);
    Put32(static_cast<std::uint32_t>(name.size()));
    out_.write(name.data(), static_cast<std::streamsize>(name.size()));
    Put32(static_cast<std::uint32_t>(classId));
    Put32(complex ? 1 : 0);
    Put32(static_cast<std::uint32_t>(dims.size()));
    for (std::size_t d : dims) {
      const std::uint64_t value = d;
      out_.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    const auto bytes = static_cast<std::streamsize>(mexhost::ElementCountOf(array) *
                                                    mexhost::ElementSize(classId));
    out_.write(static_cast<const char*>(mexhost::RealDataOf(array)), bytes);
    if (complex) out_.write(static_cast<const char*>(mexhost::ImagDataOf(array)), bytes);
  }

  void WriteText(const std::string& name, const std::string& text) {
    Write(name, mexhost::MakeArray<std::uint8_t>({1, text.size()},
                                                 std::vector<std::uint8_t>(text.begin(), text.end()))
                    .get());
  }

 private:
  void Put32(std::uint32_t value) { out_.write(reinterpret_cast<const char*>(&value), sizeof value); }
  std::ofstream out_;
};

class Recorder {
 public:
  explicit Recorder(ResultFile& file) : file_(file) {}

  // The outputs are handed back so that later calls can take them as inputs,
  // as a user's script would.
  std::vector<ArrayPtr> Call(const std::string& plugin, int nlhs, const std::vector<const mxArray*>& inputs) {
    const mexhost::Plugin& loaded = Load(plugin);
    mexhost::CallResult result = loaded.Call(nlhs, inputs);
    if (result.failed)
      throw std::runtime_error(plugin + " failed: " + result.errorId + " " + result.errorMessage);
    const std::string prefix = std::to_string(++caseCount_) + "/";
    file_.WriteText(prefix + "plugin", plugin);
    file_.Write(prefix + "nlhs", mexhost::MakeScalar(nlhs).get());
    for (std::size_t i = 0; i < inputs.size(); ++i)
      file_.Write(prefix + "in" + std::to_string(i + 1), inputs[i]);
    for (std::size_t i = 0; i < result.outputs.size(); ++i)
      file_.Write(prefix + "out" + std::to_string(i + 1), result.outputs[i].get());
    file_.WriteText(prefix + "printed", result.printed);
    return std::move(result.outputs);
  }

 private:
  const mexhost::Plugin& Load(const std::string& name) {
    for (auto& entry : plugins_)
      if (entry.first == name) return entry.second;
    plugins_.emplace_back(name, mexhost::Plugin(PluginPath(name)));
    return plugins_.back().second;
  }

  ResultFile& file_;
  std::vector<std::pair<std::string, mexhost::Plugin>> plugins_;
  int caseCount_ = 0;
};

std::vector<std::size_t> DimsOfImage(const TestImage& image) {
  return {static_cast<std::size_t>(image.height), static_cast<std::size_t>(image.width),
          static_cast<std::size_t>(image.channels)};
}

ArrayPtr AsDouble(const TestImage& image) {
  return mexhost::MakeArray<double>(DimsOfImage(image), ColumnMajor<double>(image));
}

ArrayPtr AsUint8(const TestImage& image) {
  return mexhost::MakeArray<std::uint8_t>(DimsOfImage(image), ColumnMajor<std::uint8_t>(image));
}

// The same bytes under another one-byte class (int8, logical).
ArrayPtr AsByteClass(const TestImage& image, mxClassID classId) {
  ArrayPtr array = mexhost::MakeArray(classId, DimsOfImage(image));
  const std::vector<std::uint8_t> bytes = ColumnMajor<std::uint8_t>(image);
  std::memcpy(const_cast<void*>(mexhost::RealDataOf(array.get())), bytes.data(), bytes.size());
  return array;
}

TestImage Channel(const TestImage& image, int channel) {
  TestImage gray;
  gray.width = image.width;
  gray.height = image.height;
  gray.channels = 1;
  for (std::size_t i = channel; i < image.pixels.size(); i += image.channels)
    gray.pixels.push_back(image.pixels[i]);
  return gray;
}

// One channel as a 0/1 mask, for a logical image.
TestImage Mask(const TestImage& image, int channel) {
  TestImage mask = Channel(image, channel);
  for (std::size_t i = 0; i < mask.pixels.size(); ++i) mask.pixels[i] = mask.pixels[i] > 127 ? 1 : 0;
  return mask;
}

// A complex image whose real part is the photo; korval must ignore the
// imaginary part.
ArrayPtr AsComplex(const TestImage& image) {
  const std::vector<double> real = ColumnMajor<double>(image);
  std::vector<double> imaginary(real.size());
  for (std::size_t i = 0; i < real.size(); ++i) imaginary[i] = 255.0 - real[i] * 0.5;
  return mexhost::MakeArray<double>(DimsOfImage(image), real, &imaginary);
}

void RecordCalls(ResultFile& file) {
  const TestImage coffee = LoadTestImage(SharedPhoto("coffee.png"));
  const TestImage chelsea = LoadTestImage(SharedPhoto("chelsea.png"));
  file.Write("photo/coffee.png", AsUint8(coffee).get());
  file.Write("photo/chelsea.png", AsUint8(chelsea).get());

  Recorder recorder(file);
  using mexhost::MakeScalar;
  const auto s = [](double value) { return MakeScalar(value); };

  // korval on crops: the defaults, every argument given, and a complex image.
  const TestImage cup = Crop(coffee, 250, 120, 48, 36);
  const TestImage cat = Crop(chelsea, 180, 90, 40, 32);
  ArrayPtr cupDouble = AsDouble(cup);
  recorder.Call("korval", 1, {cupDouble.get(), s(40).get()});
  recorder.Call("korval", 1, {AsDouble(cat).get(), s(60.7).get(), s(0.8).get(), s(3.5).get(),
                              s(0).get()});
  recorder.Call("korval", 1, {AsDouble(cat).get(), s(25).get(), s(2.0).get(), s(9.0).get(),
                              s(1).get()});
  recorder.Call("korval", 1, {AsComplex(cup).get(), s(40).get()});

  // pimbrel on the whole photo, on crops, on one channel, on other byte
  // classes; each label map then goes to fennick with the photo it came from.
  struct PimbrelCase {
    ArrayPtr image;
    double count;
    double compactness;
  };
  std::vector<PimbrelCase> cases;
  cases.push_back({AsUint8(coffee), 300, 10});
  cases.push_back({AsUint8(Crop(chelsea, 100, 50, 160, 120)), 99.9, 25});
  cases.push_back({AsUint8(Channel(cat, 1)), 30, 4});
  cases.push_back({AsByteClass(cup, mxINT8_CLASS), 20, 10});
  cases.push_back({AsByteClass(Mask(cup, 0), mxLOGICAL_CLASS), 12, 1});
  for (const PimbrelCase& c : cases) {
    std::vector<ArrayPtr> segmented =
        recorder.Call("pimbrel", 2, {c.image.get(), s(c.count).get(), s(c.compactness).get()});
    recorder.Call("fennick", 2,
                  {c.image.get(), segmented[0].get(), segmented[1].get()});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <output file>\n";
    return 2;
  }
  try {
    ResultFile file(argv[1]);
    RecordCalls(file);
  } catch (const std::exception& error) {
    std::cerr << argv[0] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
