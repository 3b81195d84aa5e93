// Real drawings: loaded, written back in their own and in other versions, and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "jww/internal.h"
#include "tests/drawing.h"

namespace {

using namespace jww;
using namespace testsupport;

uint64_t HeaderEnd(const std::string& bytes) {
  TJwwIn s(Bytes(bytes));
  std::vector<THeaderField> fields;
  EXPECT_TRUE(TraceHeader(s, fields));
  return s.Position();
}

// What the trace says lies at `offset`.
std::string WhatIsAt(const std::vector<TJwwTracePoint>& trace, uint64_t offset) {
  std::string what = "?";
  for (const auto& t : trace)
    if (t.offset <= offset) what = t.what + " (from offset " + std::to_string(t.offset) + ")";
  return what;
}

class Corpus : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = CorpusFiles();
    if (files_.empty()) GTEST_SKIP() << "no corpus of real drawings";
  }
  std::vector<std::filesystem::path> files_;
};

// Where the schema number of each new-class record of a file lies, from the trace of its
// load: every object and every block definition starts with its class tag, and a tag 0xFFFF
// opens a new-class record whose next two bytes are the schema number.
std::vector<uint64_t> SchemaFields(const std::string& bytes,
                                   const std::vector<TJwwTracePoint>& trace) {
  std::vector<uint64_t> at;
  for (const auto& t : trace) {
    const bool tag =
        t.what.find(" object ") != std::string::npos || t.what.rfind("block definition ", 0) == 0;
    if (tag && bytes.compare(t.offset, 2, "\xFF\xFF") == 0) at.push_back(t.offset + 2);
  }
  std::sort(at.begin(), at.end());
  return at;
}

uint16_t U16At(const std::string& bytes, uint64_t at) {
  uint16_t v = 0;
  if (at + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// A drawing written back in its own version `ver` against its source, after their headers
// (which the writer normalises). Jw_cad stores its own 700 as the schema number of every
// new-class record even in an older file, where the writer stores the file's version: there,
// and only there, that difference is allowed; every other byte must be the source's. Returns
// where they first differ otherwise, or nothing; `schemaOnly` tells whether some schema
// number differed.
std::string DiffAfterHeader(const std::string& src, const std::string& out, int ver,
                            const std::vector<TJwwTracePoint>& trace, bool& schemaOnly) {
  schemaOnly = false;
  const uint64_t hs = HeaderEnd(src), ho = HeaderEnd(out);
  if (src.size() - hs != out.size() - ho)
    return "the written lists take " + std::to_string(out.size() - ho) + " bytes, not " +
           std::to_string(src.size() - hs);
  auto firstDifference = [&](uint64_t from, uint64_t to) -> std::string {
    for (uint64_t i = from; i < to; ++i)
      if (src[i] != out[i - hs + ho])
        return "first difference at source offset " + std::to_string(i) + ", in " +
               WhatIsAt(trace, i);
    return {};
  };
  uint64_t at = hs;
  for (const uint64_t field : SchemaFields(src, trace)) {
    if (field < at) continue;
    if (std::string d = firstDifference(at, field); !d.empty()) return d;
    const uint16_t theirs = U16At(src, field), ours = U16At(out, field - hs + ho);
    if (theirs != ours) {
      if (theirs != 700 || ours != ver)
        return "schema number " + std::to_string(ours) + " where Jw_cad has " +
               std::to_string(theirs) + ", in " + WhatIsAt(trace, field);
      schemaOnly = true;
    }
    at = field + 2;
  }
  return firstDifference(at, src.size());
}

TEST_F(Corpus, EveryDrawingRoundTrips) {
  int same = 0, sameButSchema = 0;
  for (const auto& path : files_) {
    SCOPED_TRACE(path.filename().string());
    ScratchDir dir;
    const std::string src = ReadFile(path);
    TJwwData doc;
    std::vector<TJwwTracePoint> trace;
    ASSERT_TRUE(doc.FileIn(path, trace)) << doc.FailureText();
    const int ver = doc.Enthd.jwVer;
    const std::string out = Save(doc, dir / "out.jww", ver);

    bool schemaOnly = false;
    const std::string diff = DiffAfterHeader(src, out, ver, trace, schemaOnly);
    EXPECT_EQ(diff, "");
    if (diff.empty()) ++(schemaOnly ? sameButSchema : same);

    TJwwData back;
    ASSERT_TRUE(back.FileIn(dir / "out.jww")) << back.FailureText();
    ExpectSameEntities(doc, back);
    EXPECT_EQ(back.Enthd.strMemo, doc.Enthd.strMemo);
    EXPECT_EQ(back.EntLay, doc.EntLay);
    EXPECT_EQ(back.StrForm, doc.StrForm);
    // What the writer makes of its own output is that output again.
    EXPECT_EQ(Save(back, dir / "again.jww", ver), out);
  }
  std::cout << "the same after the header: " << same << " of " << files_.size() << ", and "
            << sameButSchema << " more apart from Jw_cad's schema numbers\n";
}

// The comparison itself: a schema number may differ only as Jw_cad's 700 against the file's
// own version, and nothing else may.
TEST(CorpusComparison, AllowsOnlyJwCadsSchemaNumber) {
  TJwwData doc = NewDrawing(300);
  Append(doc, Line(0, 0, 10, 0));
  Append(doc, Line(0, 5, 10, 5));
  ScratchDir dir;
  const std::string out = Save(doc, dir / "ours.jww", 300);
  TJwwData loaded;
  std::vector<TJwwTracePoint> trace;
  ASSERT_TRUE(loaded.FileIn(dir / "ours.jww", trace));
  const std::vector<uint64_t> fields = SchemaFields(out, trace);
  ASSERT_EQ(fields.size(), 1u);  // one class, introduced once
  ASSERT_EQ(U16At(out, fields[0]), 300);

  auto withSchema = [&](uint16_t schema) {
    std::string b = out;
    std::memcpy(b.data() + fields[0], &schema, 2);
    return b;
  };
  bool schemaOnly = false;
  EXPECT_EQ(DiffAfterHeader(out, out, 300, trace, schemaOnly), "");
  EXPECT_FALSE(schemaOnly);
  EXPECT_EQ(DiffAfterHeader(withSchema(700), out, 300, trace, schemaOnly), "");
  EXPECT_TRUE(schemaOnly);
  EXPECT_NE(DiffAfterHeader(withSchema(600), out, 300, trace, schemaOnly), "");
  std::string moved = withSchema(700);
  moved[moved.size() - 3] ^= 1;  // inside the last line's record
  EXPECT_NE(DiffAfterHeader(moved, out, 300, trace, schemaOnly), "");
}

TEST_F(Corpus, DrawingsConvertToOtherVersions) {
  for (const auto& path : files_) {
    SCOPED_TRACE(path.filename().string());
    ScratchDir dir;
    TJwwData doc;
    ASSERT_TRUE(doc.FileIn(path));
    for (int ver : {699, 600, 419, 351, 350, 300, 220}) {
      SCOPED_TRACE(ver);
      std::string bytes;
      TJwwData back = SaveAndLoad(doc, dir, ver, &bytes);
      ASSERT_EQ(back.Enthd.jwVer, ver);
      // No dimensions in these drawings: the lists keep their objects one for one.
      ASSERT_EQ(back.EntNo, doc.EntNo);
      for (size_t i = 0; i < doc.EntLine.size(); ++i) {
        const TEntJwwLine& a = doc.EntLine[i];
        const TEntJwwLine& b = back.EntLine[i];
        ASSERT_EQ(b.start_x, a.start_x);
        ASSERT_EQ(b.end_y, a.end_y);
        TEntJwwAttr want = AttrForWrite(ver, a.att, kLine, ConvertsStylesDown(doc, ver));
        if (ver < 351) want.nPenWidth = 0;
        ASSERT_EQ(b.att, want) << "line " << i;
      }
      EXPECT_EQ(back.EntMoji.size(), doc.EntMoji.size());
      EXPECT_EQ(back.EntBlockDefN, doc.EntBlockNum);
      if (ver == 350) {
        // A version-350 drawing written as 351 gains the width field, at 0.
        TJwwData v351 = SaveAndLoad(back, dir, 351);
        EXPECT_EQ(v351.EntLine, back.EntLine);
        EXPECT_EQ(v351.EntEnko, back.EntEnko);
      }
    }
  }
}

}  // namespace
