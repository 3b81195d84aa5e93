// TJwwData: one Jw_cad drawing in memory, with its reader and writer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jww/archive.h"
#include "jww/jwwtype.h"

namespace jww {

// Library-wide fallbacks of the attribute writer for a line's or arc's invalid pen style and
// an entity's invalid pen colour. Both are 0 until a program sets them.
void SetDefaultPenStyle(uint8_t style);
void SetDefaultPenColor(uint16_t color);
uint8_t DefaultPenStyle();
uint16_t DefaultPenColor();

// The two forms of counted texts. Jw_cad writes every text of a file in one form; recent
// versions use the Unicode form.
enum class TJwwTextForm { CodePage, Unicode };

// A class tag as read: a new-class record (with the name it introduced and the index it
// took) or a reference to an index.
struct TJwwClassTag {
  bool isNew = false;
  uint32_t index = 0;
  std::string name;
};

// Sizes of the nine settings tables once a header has been read.
inline constexpr int kLgrpCount = 16, kLayCount = 256, kColCount = 10, kLtp1Count = 8,
                     kLtp2Count = 5, kLtp3Count = 4, kColSCount = 257, kLtpSCount = 33,
                     kMojCount = 10;

// How FileOut treats a file already at the destination.
enum class TJwwSaveMode {
  Replace,    // replace it, but only once the new drawing is complete
  NoReplace,  // leave it alone and fail
};

class TJwwData {
 public:
  TJwwData();   // Create
  ~TJwwData();  // Destroy
  TJwwData(const TJwwData&) = default;
  TJwwData& operator=(const TJwwData&) = default;

  // Document lifecycle.
  void DataInit();
  void DataFree();
  void DataDefaultSet();

  // Whole files. FileIn loads a drawing; FileOut writes one as version Ver, atomically: a
  // failed save leaves no file and no temporary file, and an existing file is only replaced
  // by a complete drawing. Neither throws.
  bool FileIn(const std::filesystem::path& FName);
  // FileIn that also lists where every section, object and picture of the file starts.
  bool FileIn(const std::filesystem::path& FName, std::vector<TJwwTracePoint>& trace);
  bool FileOut(const std::filesystem::path& FName, int32_t Ver,
               TJwwSaveMode mode = TJwwSaveMode::Replace);
  void SetFileOutOption(int32_t n) { FileOutOpt = (n >= 0 && n <= 15) ? n : 0; }

  // Block definitions.
  void MakeBlockTree();
  uint32_t ChangeBlockNo(uint32_t n) const;

  // Embedded pictures.
  void BindImageInit();
  void ReadImageSection(TJwwIn& s);
  void BindImageExplode();
  void WriteImageSection(TJwwOut& s, int32_t Ver);
  // Sets exf on every picture some text references (in the drawing or in any held block
  // definition), without looking at the files.
  void BindImageMark();
  void BindImageDeleteGzFile();
  void BindImageDeleteNonGzFile();
  void BindImagePack();
  void BindImageCopy(const std::string& dst);
  void BindImageDeleteFile();
  // The file in BindImageFolder that holds the picture stored under `name`; an empty path
  // while there is no folder, so that nothing outside one is ever read, made or removed.
  std::filesystem::path BindImagePath(std::string_view name) const;

  // Header.
  bool FileCheck(const std::filesystem::path& FName);
  bool FileHeaderIn(const std::filesystem::path& FName);
  bool ReadHeader(TJwwIn& s);
  void WriteHeader(TJwwOut& s, int32_t Ver);

  // Archive primitives on an open stream.
  std::string ReadStr(TJwwIn& s);
  std::string ReadName(TJwwIn& s);
  void WriteStr(TJwwOut& s, std::string_view text);
  // Writes CleanName(text), without making the copy when there is nothing to clean.
  void WriteCleanStr(TJwwOut& s, std::string_view text);
  uint32_t ReadCount(TJwwIn& s);
  void WriteCount(TJwwOut& s, uint32_t n);
  TJwwClassTag ReadClassTag(TJwwIn& s);
  void WriteNewClass(TJwwOut& s, int32_t Ver, TJwwKind kind);
  void WriteClassRef(TJwwOut& s, uint32_t index);
  // Writes the tag of `kind`'s class: the new-class record the first time in the file, a
  // reference afterwards.
  void WriteClassTag(TJwwOut& s, int32_t Ver, TJwwKind kind);
  void ReadAttr(TJwwIn& s, TEntJwwAttr& attr);
  // Below version 420 the SXF pen styles and colours are converted down only for a document
  // read from version 420 or later, or one that names no version.
  void WriteAttr(TJwwOut& s, int32_t Ver, const TEntJwwAttr& attr, int kind);
  static void CopyAttr(const TEntJwwAttr& src, TEntJwwAttr& dst) { dst = src; }

  // Why the last FileCheck, FileHeaderIn, FileIn or FileOut failed, as a kind and its
  // particulars (the system's message, a version, a count); None and empty after a success.
  // The Boolean results stay the interface; this is for callers that explain.
  TFailure LastError;
  // The same in words for the person running a program: "not a JWW drawing", "version 701
  // is outside 220..700", "destination exists", "cannot write: ...".
  std::string FailureText() const { return LastError.Text(); }

  TEntJwwHeader Enthd;
  std::vector<TEntJwwLayerGroup> EntLgrp;
  std::vector<TEntJwwLayer> EntLay;
  std::vector<TEntJwwColorNo> EntCol;
  std::vector<TEntJwwLineTypeNo> EntLtp1;
  std::vector<TEntJwwRandomLineNo> EntLtp2;
  std::vector<TEntJwwLineTypeNo> EntLtp3;
  std::vector<TEntJwwColorExNo> EntColS;
  std::vector<TEntJwwLineTypeExNo> EntLtpS;
  std::vector<TEntJwwMojiType> EntMoj;

  std::vector<TEntJwwNo> EntNo;
  std::vector<TEntJwwLine> EntLine;
  int32_t EntLineN = 0;
  std::vector<TEntJwwEnko> EntEnko;
  int32_t EntEnkoN = 0;
  std::vector<TEntJwwTen> EntTen;
  int32_t EntTenN = 0;
  std::vector<TEntJwwMoji> EntMoji;
  int32_t EntMojiN = 0;
  std::vector<TEntJwwSunpo> EntSunpo;
  int32_t EntSunpoN = 0;
  std::vector<TEntJwwSolid> EntSolid;
  int32_t EntSolidN = 0;
  std::vector<TEntJwwBlock> EntBlock;
  int32_t EntBlockN = 0;

  std::vector<TEntJwwBlockDef> EntBlockDef;
  int32_t EntBlockDefN = 0;
  std::vector<TEntJwwBlockTree> EntBlockTree;
  int32_t EntBlockTreeN = 0;
  // Whether loads build EntBlockTree. A program that only converts drawings needs the marks
  // on the definitions, which are always made, and not the tree, which can be large.
  bool KeepBlockTree = true;
  int32_t EntBlockNum = 0;

  std::string BindImageFolder;
  // When set, asked for the folder the first time a load has a picture to extract and
  // BindImageFolder is empty; what it returns becomes BindImageFolder. Most drawings carry
  // no pictures, and a folder made and removed for each of them is a cost of its own.
  std::function<std::string()> BindImageFolderOnDemand;
  std::vector<TBindImageType> BindImage;
  int32_t BindImageN = 0;
  bool BindImageExp = false;
  bool BindImageExr = false;

  int32_t FileOutOpt = 0;
  int32_t FontNameN = 0;
  std::vector<std::string> FontNames;

  // The form of the counted texts of the file last read; the writer uses it for every
  // text. A new document uses the code page form.
  TJwwTextForm StrForm = TJwwTextForm::CodePage;
};

// How many of the `held` elements of an array a count `n` paired with it covers: n, but none
// when n is negative and never more than the array holds.
constexpr size_t CountInUse(int32_t n, size_t held) {
  return std::min(n > 0 ? static_cast<size_t>(n) : 0, held);
}

// The entries of an order list in use: its first `len` (Enthd.n1 or a definition's N).
inline std::span<TEntJwwNo> OrderInUse(std::vector<TEntJwwNo>& order, int32_t len) {
  return std::span(order).first(CountInUse(len, order.size()));
}
inline std::span<const TEntJwwNo> OrderInUse(const std::vector<TEntJwwNo>& order, int32_t len) {
  return std::span(order).first(CountInUse(len, order.size()));
}

// Whether an order entry stands for a record: kinds 1..7, not a dropped or unknown entry.
constexpr bool IsLiveEntry(const TEntJwwNo& e) {
  return e.EntType >= kLine && e.EntType <= kBlock;
}

// The live entries of an order list, in drawing order: those in use that stand for a record.
// A plain forward range of its own: the standard filter view does not compile with every
// compiler the project builds with (clang 14 on the standard library of GCC 12).
class TLiveEntries {
 public:
  class iterator {
   public:
    using value_type = TEntJwwNo;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const TEntJwwNo* at, const TEntJwwNo* end) : at_(at), end_(end) { Skip(); }
    const TEntJwwNo& operator*() const { return *at_; }
    const TEntJwwNo* operator->() const { return at_; }
    iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void Skip() {
      while (at_ != end_ && !IsLiveEntry(*at_)) ++at_;
    }
    const TEntJwwNo* at_ = nullptr;
    const TEntJwwNo* end_ = nullptr;
  };

  explicit TLiveEntries(std::span<const TEntJwwNo> inUse)
      : begin_(inUse.data()), end_(inUse.data() + inUse.size()) {}
  iterator begin() const { return {begin_, end_}; }
  iterator end() const { return {end_, end_}; }

 private:
  const TEntJwwNo* begin_;
  const TEntJwwNo* end_;
};

inline TLiveEntries LiveEntries(const std::vector<TEntJwwNo>& order, int32_t len) {
  return TLiveEntries(OrderInUse(order, len));
}

// The drawing's block definitions. EntBlockDefN is their number; Enthd.n2 repeats it as the
// number read, and the reader and the builders set both.
inline std::span<TEntJwwBlockDef> BlockDefs(TJwwData& doc) {
  return std::span(doc.EntBlockDef).first(CountInUse(doc.EntBlockDefN, doc.EntBlockDef.size()));
}
inline std::span<const TEntJwwBlockDef> BlockDefs(const TJwwData& doc) {
  return std::span(doc.EntBlockDef).first(CountInUse(doc.EntBlockDefN, doc.EntBlockDef.size()));
}

// The file name inside the working folder for a stored picture name: the name itself when
// it is a plain file name, otherwise a name made from it that cannot leave the folder.
std::string BindImageFileName(std::string_view name);

// The most bytes `BindImageExplode` writes for a picture stored in `storedSize` bytes: far
// above any real picture, far below any real disk's free space.
uint64_t BindImageExplodeLimit(uint64_t storedSize);

// A field of the header as it lies in a file: where it starts and what it is. Used to name
// the place where two headers differ.
struct THeaderField {
  uint64_t offset = 0;
  const char* name = "";
  int index = -1;  // table or array index, -1 for a plain field
  int sub = -1;    // index inside a table entry's own array
};

// Reads a header like ReadHeader and lists every field with its offset.
bool TraceHeader(TJwwIn& s, std::vector<THeaderField>& fields);

}  // namespace jww
