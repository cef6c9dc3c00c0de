// The fonts linked into the library are byte for byte the pinned downloads; the model the weights
// were converted from is the pinned download, and the converted weights describe the network.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Embedded.h"
#include "EmbeddedFonts.h"
#include "FaceDetector.h"
#include "Sha256.h"

namespace {

// Reads the lock file into a map from symbol to sum. Each line that is neither blank nor starting
// with '#' is read as whitespace-separated symbol, package, path and sum. A later line with the
// same symbol overwrites the earlier one. A missing file gives an empty map, which the size check
// in the test below then fails.
std::map<std::string, std::string> PinnedSums() {
  std::map<std::string, std::string> sums;
  std::ifstream in(std::string(ZOL_SOURCE_DIR) + "/scripts/assets.lock");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string symbol, package, path, sum;
    fields >> symbol >> package >> path >> sum;
    sums[symbol] = sum;
  }
  return sums;
}

// Pairs every asset symbol with its bytes, then requires the lock file to pin exactly those
// symbols, each to the SHA-256 of its bytes.
TEST(EmbeddedAssetsTest, EveryEmbeddedAssetMatchesItsPin) {
  // The fonts are pinned in catalogue order.
  const char* fontSymbols[] = {"font_anton",         "font_oswald",          "font_bebas_neue", "font_be_vietnam_black",
                               "font_archivo_black", "font_share_tech_mono", "font_vt323",      "font_press_start_2p"};
  // The model is read from the source tree rather than taken from the library, so its pin is
  // checked against the file the weights were converted from.
  std::ifstream modelFile(std::string(ZOL_SOURCE_DIR) + "/assets/blazeface_onnx.bin", std::ios::binary);
  const std::string model((std::istreambuf_iterator<char>(modelFile)), std::istreambuf_iterator<char>());
  // A '\0' is appended past the counted size so the model looks like the linked fonts, and the
  // terminator check below holds for it too. modelBytes must outlive `embedded`, whose entry
  // points into it.
  std::string modelBytes = model + '\0';
  std::map<std::string, zol::EmbeddedBytes> embedded = {
      {"blazeface_onnx", {reinterpret_cast<const unsigned char*>(modelBytes.data()), model.size()}}};
  // Font i is paired with fontSymbols[i], so the catalogue and the array above must list the fonts
  // in the same order.
  for (size_t i = 0; i < text::embeddedFonts().size(); ++i)
    embedded[fontSymbols[i]] = {text::embeddedFonts()[i].data, text::embeddedFonts()[i].size};
  const auto pins = PinnedSums();
  // Equal sizes, together with the lookup of every embedded symbol below, mean the lock names
  // these assets and no others.
  ASSERT_EQ(pins.size(), embedded.size());
  for (const auto& [symbol, bytes] : embedded) {
    ASSERT_TRUE(pins.count(symbol)) << symbol;
    EXPECT_GT(bytes.size, 1000u) << symbol;
    EXPECT_EQ(zoltest::Sha256Hex(bytes.data, bytes.size), pins.at(symbol)) << symbol;
    // This reads one byte past `size`: embedded blobs carry a trailing zero that is not part of
    // their length.
    EXPECT_EQ(bytes.data[bytes.size], 0) << symbol;  // the terminating byte is not counted
  }
}

TEST(EmbeddedAssetsTest, ConvertedWeightsDescribeTheBlazeFaceNetwork) {
  const zol::BlazeWeights& weights = zol::EmbeddedBlazeFace();
  EXPECT_EQ(weights.trainedSide, 256);
  EXPECT_EQ(weights.stemOut, 24);
  ASSERT_EQ(weights.blocks.size(), 32u);
  ASSERT_EQ(weights.heads.size(), 2u);
  // Both heads' strides and anchor counts are pinned, so a conversion that reorders the heads
  // fails here.
  EXPECT_EQ(weights.HeadStride(weights.heads[0]), 16);
  EXPECT_EQ(weights.HeadStride(weights.heads[1]), 32);
  EXPECT_EQ(weights.heads[0].anchors, 2);
  EXPECT_EQ(weights.heads[1].anchors, 6);
  EXPECT_EQ(weights.blocks.back().out, 96);
}

// The hash helper is checked against fixed answers, so a fault in it shows up here and not as a
// mismatch on every pin.
TEST(EmbeddedAssetsTest, Sha256KnownAnswers) {
  EXPECT_EQ(zoltest::Sha256Hex(reinterpret_cast<const unsigned char*>(""), 0),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string abc = "abc";
  EXPECT_EQ(zoltest::Sha256Hex(reinterpret_cast<const unsigned char*>(abc.data()), abc.size()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // This input is 56 bytes long, so its padding and length do not fit in one 64-byte block and the
  // two-block path runs.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(zoltest::Sha256Hex(reinterpret_cast<const unsigned char*>(two.data()), two.size()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
