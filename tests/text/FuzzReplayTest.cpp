// The fuzz entry points run over a fixed, seeded stream of mutated inputs, so every build checks
// the parsers against damaged data even where libFuzzer is not available.
#include <gtest/gtest.h>

#include <random>

#include "EmbeddedFonts.h"
#include "FontFileFaces.h"
#include "FontFixtures.h"
#include "TextFuzzEntries.h"

namespace {

using texttest::Bytes;

// Byte flips, interesting integers, truncation and duplication, mostly near the front where the
// headers and directories live.
class Mutator {
 public:
  // A fixed seed repeats the same mutations on every run, so a reported round can be replayed.
  explicit Mutator(uint32_t seed) : random(seed) {}

  // Applies one to four steps to a copy of the seed, and stops early once the input is empty,
  // because each step needs a position inside it.
  Bytes Mutate(Bytes input) {
    const int steps = 1 + Pick(4);
    for (int i = 0; i < steps && !input.empty(); ++i) Step(input);
    return input;
  }

 private:
  // Uniform in [0, n - 1]; n must be at least 1.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); }

  // One pick in four lands anywhere; the others fall in the first 512 bytes, or anywhere in the
  // input when it is shorter.
  size_t Position(const Bytes& b) { return Pick(4) == 0 ? Pick(b.size()) : Pick(std::min<size_t>(b.size(), 512)); }

  void Step(Bytes& b) {
    static const uint32_t kInteresting[] = {0,      1,        2,        8,          9,         12,     80,
                                            81,     0x7F,     0x80,     0xFF,       0x100,     0x7FFF, 0x8000,
                                            0xFFFF, 0x100000, 0x100001, 0x7FFFFFFF, 0xFFFFFFFF};
    const size_t at = Position(b);
    switch (Pick(6)) {
      case 0:
        b[at] ^= static_cast<uint8_t>(1u << Pick(8));
        break;
      case 1:
        b[at] = static_cast<uint8_t>(Pick(256));
        break;
      case 2: {
        const uint32_t v = kInteresting[Pick(std::size(kInteresting))];
        // Written big-endian and clipped at the end: 0x7FFF with two bytes left writes 00 00.
        for (size_t k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
        break;
      }
      case 3:
        // The new length is anywhere from 0 to the current size.
        b.resize(Pick(b.size() + 1));
        break;
      case 4:
        b.insert(b.begin() + static_cast<ptrdiff_t>(at), b.begin(), b.begin() + static_cast<ptrdiff_t>(at));
        break;
      default:
        b.erase(b.begin() + static_cast<ptrdiff_t>(at));
        break;
    }
  }

  std::mt19937 random;
};

// The number of inputs whose result broke an invariant; the first one is reported.
int Replay(bool (*entry)(const uint8_t*, size_t), const std::vector<Bytes>& seeds, int rounds, uint32_t seed) {
  Mutator mutator(seed);
  int failures = 0;
  auto run = [&](const Bytes& input, int round) {
    // The entry returns true when its result kept its invariants.
    if (entry(input.data(), input.size())) return;
    // Every failure is counted, but only the first is described, by round and size.
    if (failures++ == 0) ADD_FAILURE() << "round " << round << ", " << input.size() << " bytes";
  };
  // The unmutated seeds run first, as round -1.
  for (const auto& s : seeds) run(s, -1);
  // Round i mutates seed i modulo the seed count, always starting from the original seed; with
  // three seeds, rounds 0, 3 and 6 all start from the first.
  for (int i = 0; i < rounds; ++i) run(mutator.Mutate(seeds[static_cast<size_t>(i) % seeds.size()]), i);
  return failures;
}

// Copies the bytes without the terminating NUL.
Bytes Utf8(const char* s) {
  return Bytes(s, s + std::char_traits<char>::length(s));
}

std::vector<Bytes> NameTables() {
  using texttest::WindowsName;
  // The seeds are a plain Windows table; a table mixing Mac, Unicode and Windows records with ids
  // 16 and 17; and 18 zero bytes, a header claiming no records.
  return {texttest::NameTable({WindowsName(1, u"Acme"), WindowsName(2, u"Bold")}),
          texttest::NameTable({{1, 0, 0, 1, u"Mac"}, {0, 3, 0, 16, u"Uni\u1ec7"}, WindowsName(17, u"Light")}),
          Bytes(18, 0)};
}

std::vector<Bytes> FontFiles() {
  std::vector<Bytes> files = {texttest::FaceNamed(u"Acme", u"Italic"),
                              texttest::Collection({u"One", u"Two", u"Three"})};
  // Entries 2 and 5 of the embedded fonts, copied into owned bytes.
  for (size_t i : {size_t{2}, size_t{5}}) {
    const auto& e = text::embeddedFonts()[i];
    files.emplace_back(e.data, e.data + e.size);
  }
  return files;
}

TEST(FuzzReplay, FaceNameSurvivesDamagedTables) {
  EXPECT_EQ(Replay(textfuzz::FuzzFaceName, NameTables(), 4000, 1), 0);
}

TEST(FuzzReplay, FontFileHeadersSurviveDamagedFiles) {
  EXPECT_EQ(Replay(textfuzz::FuzzFontFileFaces, FontFiles(), 3000, 2), 0);
}

TEST(FuzzReplay, DecodeUtf8SurvivesArbitraryBytes) {
  // Valid multibyte text; a four-byte and a two-byte sequence followed by two stray continuation
  // bytes; and 64 bytes of 0xFF, which never occur in UTF-8.
  const std::vector<Bytes> seeds = {Utf8("Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t"), Utf8("\xf0\x9f\x98\x80\xc3\xa9\x80\xbf"),
                                    Bytes(64, 0xFF)};
  EXPECT_EQ(Replay(textfuzz::FuzzDecodeUtf8, seeds, 4000, 3), 0);
}

// The seeds themselves must reach the parsers' success paths, or the mutations test little.
TEST(FuzzReplay, SeedsAreValidInputs) {
  for (const Bytes& table : NameTables()) EXPECT_TRUE(textfuzz::FuzzFaceName(table.data(), table.size()));
  for (const Bytes& file : FontFiles()) {
    text::MemoryByteSource source(file);
    EXPECT_FALSE(text::listNamedFaces(source).empty());
  }
  // FuzzTextInput must accept a two-byte input and the empty input given as a null pointer.
  const Bytes routed = {1, 'a'};
  EXPECT_TRUE(textfuzz::FuzzTextInput(routed.data(), routed.size()));
  EXPECT_TRUE(textfuzz::FuzzTextInput(nullptr, 0));
}

}  // namespace
