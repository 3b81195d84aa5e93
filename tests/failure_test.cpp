// Failures: the words for every kind in each language, and the line one program tells another
// a failure in.
#include <gtest/gtest.h>

#include <algorithm>

#include "jww/Failure.h"

namespace {

constexpr int kLastKind = static_cast<int>(jww::TJwwErrorKind::Internal);

// A kind the table forgot would fall through to its bare particulars.
TEST(Failure, EveryKindHasWordsInEachLanguage) {
  for (int k = 1; k <= kLastKind; ++k) {
    const auto kind = static_cast<jww::TJwwErrorKind>(k);
    const std::string english = jww::FailureText(kind, "7", jww::TLanguage::English);
    const std::string japanese = jww::FailureText(kind, "7", jww::TLanguage::Japanese);
    // A refusal's and a launch's particulars are already the whole sentence in English.
    if (kind != jww::TJwwErrorKind::Refused && kind != jww::TJwwErrorKind::Launch) {
      EXPECT_NE(english, "7") << k;
    }
    EXPECT_NE(japanese, english) << k;
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << k << ": " << japanese;
  }
  EXPECT_EQ(jww::TFailure{}.Text(jww::TLanguage::Japanese), "");
  EXPECT_EQ((jww::TFailure{jww::TJwwErrorKind::Version, "701"}.Text(jww::TLanguage::Japanese)),
            "バージョン701の図面には対応していません（対応はバージョン220～700）");
}

// The line a worker tells its failure in gives the window back every kind and its particulars;
// a line from anything else is still a failure, told as it stands.
TEST(Failure, ALineReadsBackAsTheFailure) {
  for (int k = 0; k <= kLastKind; ++k) {
    const auto kind = static_cast<jww::TJwwErrorKind>(k);
    EXPECT_EQ(jww::ReadFailureLine(jww::FailureLine({kind, "a\tb\r\nc"})),
              (jww::TFailure{kind, "a\tb  c"}))
        << k;
  }
  EXPECT_EQ(jww::ReadFailureLine("Segmentation fault"),
            (jww::TFailure{jww::TJwwErrorKind::Internal, "Segmentation fault"}));
  EXPECT_EQ(jww::ReadFailureLine("nonsense\tword"),
            (jww::TFailure{jww::TJwwErrorKind::Internal, "nonsense\tword"}));
}

}  // namespace
