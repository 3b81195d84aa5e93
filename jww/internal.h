// Pieces shared by the reader and writer stages inside the library; not for programs.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jww/JwwUnit.h"

namespace platform {
class File;
}

namespace jww {

// Ends a file operation of `doc`: a failure with its kind and particulars, or a success.
void Fail(TJwwData& doc, const EJwwIOError& e);
void Succeed(TJwwData& doc);

// Runs the body of a public file operation on `doc`: whatever fails in it ends in LastError
// and a false result, never in an exception to the caller.
// `otherwise` is the kind of a failure that is neither the library's own nor a lack of memory.
template <class Body>
bool Guarded(TJwwData& doc, TJwwErrorKind otherwise, Body&& body) {
  try {
    return body();
  } catch (const EJwwIOError& e) {
    Fail(doc, e);
  } catch (const std::bad_alloc&) {
    Fail(doc, EJwwIOError(TJwwErrorKind::Memory, "File I/O Error", "out of memory"));
  } catch (const std::exception& e) {
    Fail(doc, EJwwIOError(otherwise, "File I/O Error", e.what()));
  }
  return false;
}

// Counted texts as TJwwData::ReadStr and ReadName read them, noting in `form` a text in the
// Unicode form.
std::string ReadText(TJwwIn& s, TJwwTextForm& form);
std::string ReadNameText(TJwwIn& s, TJwwTextForm& form);

// Whether a save of `doc` as version Ver converts the SXF pen styles and colours of its
// attribute blocks down to the standard ones: only a drawing read from version 420 or later
// written below 420. Jw_cad keeps them in its own saves below 420, so a drawing read below 420
// holds them as Jw_cad means them. A document that names no version counts as current.
bool ConvertsStylesDown(const TJwwData& doc, int32_t Ver);

// The attribute block as the writer stores it for version Ver and write kind `kind`;
// `convertDown` as ConvertsStylesDown says for the save.
TEntJwwAttr AttrForWrite(int32_t Ver, const TEntJwwAttr& src, int kind, bool convertDown);

// One entity list, the drawing's own or a block definition's, seen through references so
// that one reader and one writer serve both.
struct TListRef {
  std::vector<TEntJwwNo>& order;
  int32_t& orderLen;  // entries of `order` in use: Enthd.n1 or the definition's N
  std::vector<TEntJwwLine>& line;
  int32_t& lineN;
  std::vector<TEntJwwEnko>& enko;
  int32_t& enkoN;
  std::vector<TEntJwwTen>& ten;
  int32_t& tenN;
  std::vector<TEntJwwMoji>& moji;
  int32_t& mojiN;
  std::vector<TEntJwwSunpo>& sunpo;
  int32_t& sunpoN;
  std::vector<TEntJwwSolid>& solid;
  int32_t& solidN;
  std::vector<TEntJwwBlock>& block;
  int32_t& blockN;

  // fn(array, count) for the array and live count of `kind`, one of 1..7.
  template <class Fn>
  decltype(auto) WithKind(int kind, Fn&& fn) const {
    switch (kind) {
      case kLine:
        return fn(line, lineN);
      case kEnko:
        return fn(enko, enkoN);
      case kTen:
        return fn(ten, tenN);
      case kMoji:
        return fn(moji, mojiN);
      case kSunpo:
        return fn(sunpo, sunpoN);
      case kSolid:
        return fn(solid, solidN);
      default:
        assert(kind == kBlock);
        return fn(block, blockN);
    }
  }
  // fn(array) for each of the seven arrays.
  template <class Fn>
  void ForEachArray(Fn&& fn) const {
    fn(line), fn(enko), fn(ten), fn(moji), fn(sunpo), fn(solid), fn(block);
  }
};

inline TListRef TopList(TJwwData& d) {
  return {d.EntNo,    d.Enthd.n1,  d.EntLine,  d.EntLineN, d.EntEnko,  d.EntEnkoN,
          d.EntTen,   d.EntTenN,   d.EntMoji,  d.EntMojiN, d.EntSunpo, d.EntSunpoN,
          d.EntSolid, d.EntSolidN, d.EntBlock, d.EntBlockN};
}

inline TListRef DefList(TEntJwwBlockDef& b) {
  return {b.mNo,   b.N,      b.mLine,  b.mLineN,  b.mEnko,  b.mEnkoN,  b.mTen,   b.mTenN,
          b.mMoji, b.mMojiN, b.mSunpo, b.mSunpoN, b.mSolid, b.mSolidN, b.mBlock, b.mBlockN};
}

// ---- Records left in the file (TKeptDrawing) ----

// One entry of a list's full order: a record left in the file, of a kept kind, by where it
// starts; or, with kind 0, an entry of the document's own list, by its index there.
struct TKeptEntry {
  int32_t kind = 0;
  int32_t at = 0;
};

// What a load that left records in the file noted of one list.
struct TKeptList {
  std::vector<TKeptEntry> order;  // the list's full order
  size_t own = 0;                 // entries the load made in the document's own list
  // The block numbers of the list's inserts, so that the marking of the definitions in use
  // reads nothing back.
  std::vector<uint32_t> inserts;
};

// The file a load left records in, open for reading them back, and the lists' full orders.
struct TJwwKept {
  std::shared_ptr<platform::File> file;
  uint64_t size = 0;      // the file's size when it was read
  uint64_t modified = 0;  // and when it had last been written
  int32_t ver = 0;        // the version it was read as
  // Where the texts left in the file start whose text holds a '^' and so may name a picture,
  // in file order; no other of them needs reading for the pictures.
  std::vector<int32_t> references;
  TKeptList top;
  std::vector<TKeptList> defs;  // by the index of their definition
};

// What a counted text of a record is, which decides how it is read and written. A name loses
// its control characters on reading and is cleaned on writing; a text a user wrote (a text
// record's or a dimension's) is carried exactly as stored, line breaks included.
enum class TTextRole : char {
  Name,       // a text record's font name
  Content,    // a dimension's text
  Reference,  // a text record's text, which FileOutOpt may rewrite as a picture reference
};

// Reads a counted text as ReadStr does, without decoding it: `raw` receives its bytes as the
// file holds them, the length first. Returns whether it is in the Unicode form.
bool CaptureStr(TJwwIn& s, std::string& raw);

// The kinds a load for conversion leaves in the file: all but the points, which the
// conversion reads.
constexpr bool KeptKind(int kind) {
  return kind == kLine || kind == kEnko || kind == kMoji || kind == kSunpo || kind == kSolid ||
         kind == kBlock;
}

// Reads kept records back, one at a time, each into a record of its kind that the next read
// of that kind overwrites.
class TKeptReader {
 public:
  // Raises when the file no longer has the size it was read with.
  explicit TKeptReader(const TJwwKept& kept);
  TKeptReader(const TKeptReader&) = delete;
  TKeptReader& operator=(const TKeptReader&) = delete;

  // fn(record) for the kept record of `kind` that starts at `at`.
  template <class Fn>
  void With(int kind, int32_t at, Fn&& fn);
  const TEntJwwMoji& Text(int32_t at);
  const TEntJwwSunpo& Dimension(int32_t at);

  // Whether Copy may write records for version Ver of a document of version docVer: only as
  // the version they were read as.
  bool CanCopy(int32_t Ver, int32_t docVer) const;
  // Writes the kept record of `kind` at `at` through `out`, a record writer, with the bytes
  // the writer gives the decoded record; texts met before are not decoded again.
  template <class Writer>
  void Copy(int kind, int32_t at, Writer& out);
  template <class Writer>
  void CopyText(TTextRole role, Writer& out);
  template <class Writer>
  void WriteText(TTextRole role, Writer& out, std::string& bytes);

 private:
  template <class Rec>
  const Rec& Read(int32_t at, Rec& rec);

  const TJwwKept& kept_;
  TJwwIn in_;
  std::string raw_;
  // Counted texts as the file holds them (and their role) with the bytes the writer made of
  // them: a drawing repeats its font names and many of its texts. One place per hash: a
  // lookup is one comparison.
  struct TWritten {
    std::string raw, bytes;
  };
  std::vector<TWritten> written_;
  TEntJwwLine line_;
  TEntJwwEnko enko_;
  TEntJwwMoji moji_;
  TEntJwwSunpo sunpo_;
  TEntJwwSolid solid_;
  TEntJwwBlock block_;
};

// Smallest number of bytes an object of a list can take in a file that loads completely:
// its tag and the smallest record of any kind in any version.
extern const uint64_t kMinObjectBytes;

// Reads n tagged objects into the list, whose order list it makes. `where` names the list in
// a trace. With `keep`, records of the kept kinds stay in the file: the document's list gets
// the other entries, `full` the list's full order.
void ReadList(TJwwData& doc, TJwwIn& s, uint32_t n, TListRef list, const std::string& where,
              TJwwKept* keep = nullptr, TKeptList* full = nullptr);

// Appends the records `full` left in the file to the list, and makes its order list the full
// order.
void DecodeKeptList(TKeptReader& kept, const TKeptList& full, const TListRef& list);

// Writes the object count and the live objects of the list for version Ver. When
// `definitionObject` is set the definition that owns the list takes its object index
// between the count and the first member.
class TBlockNumbers;
// With `full`, the list's full order is written, `kept` reading back the records it left in
// the file; without `kept`, such a record fails the save.
void WriteList(TJwwData& doc, TJwwOut& s, int32_t Ver, const TListRef& list, bool definitionObject,
               const TBlockNumbers& numbers, TKeptReader* kept = nullptr,
               const TKeptList* full = nullptr);

// Block numbers as the writer stores them, worked out once per save.
class TBlockNumbers {
 public:
  explicit TBlockNumbers(const TJwwData& doc);
  uint32_t operator()(uint32_t n) const;

 private:
  std::unordered_map<uint32_t, uint32_t> stored_;
};

// Index of the first definition numbered n, or -1; built once for many lookups.
class TDefIndex {
 public:
  explicit TDefIndex(const TJwwData& doc);
  int32_t Find(uint32_t n) const {
    auto it = first_.find(n);
    return it == first_.end() ? -1 : it->second;
  }

 private:
  std::unordered_map<uint32_t, int32_t> first_;
};

void ReadBlockDefs(TJwwData& doc, TJwwIn& s, TJwwKept* keep = nullptr);
// With `kept`, each definition the load read is written in its full order, `reader` reading
// back the records left in the file.
void WriteBlockDefs(TJwwData& doc, TJwwOut& s, int32_t Ver, const TBlockNumbers& numbers,
                    TKeptReader* reader = nullptr, const TJwwKept* kept = nullptr);

// Marks the definitions the drawing's inserts reach (ref_flag) and numbers them (ref_no,
// EntBlockNum): the inserts of the document's lists and, with `kept`, those left in the file.
void MarkBlocksInUse(TJwwData& doc, const TJwwKept* kept = nullptr);

// BindImageMark of the document and, with `kept`, of the texts left in the file as well.
void MarkPictures(TJwwData& doc, const TJwwKept* kept);
// Writes the picture section for version Ver with the pictures as they are marked.
void WriteImages(TJwwData& doc, TJwwOut& s, int32_t Ver);

// Loads a drawing into `doc`, emptied first, as FileIn does, but for the block marks. With
// `keep`, records of the kept kinds stay in the file and `*keep` notes them; a file too large
// to find them in by 31-bit offsets is read whole and leaves `*keep` empty.
bool ReadDrawing(TJwwData& doc, const std::filesystem::path& FName,
                 std::vector<TJwwTracePoint>* trace, std::shared_ptr<TJwwKept>* keep);
// Saves `doc` as FileOut does; with `kept`, each list's full order.
bool SaveDrawing(TJwwData& doc, const std::filesystem::path& FName, int32_t Ver, TJwwSaveMode mode,
                 const TJwwKept* kept);

// ---- Record layouts ----
//
// A record's fixed part is written down once, as a walk over its fields in file order (a
// "part": a callable taking a field visitor and the record). The decoder, the encoder and the
// sizer run the same walk, so the reader, the writer and the byte sizes cannot disagree. A
// part never branches on a field's value: what a value switches on is a part of its own.

// Class names by kind code; slot 8 is the block-definition class.
inline constexpr std::string_view kClassNames[9] = {"",           "CDataSen",   "CDataEnko",
                                                    "CDataTen",   "CDataMoji",  "CDataSunpou",
                                                    "CDataSolid", "CDataBlock", "CDataList"};

// The shortest class tag: a reference to a class already introduced.
inline constexpr uint64_t kTagBytes = 2;

// The attribute block's fields in file order; nPenWidth only from version 351 on.
template <class F, class A>
constexpr void AttrFields(F& f, A& a, bool wide) {
  f(a.lGroup), f(a.nPenStyle), f(a.nPenColor);
  if (wide) f(a.nPenWidth);
  f(a.nLayer), f(a.nGLayer), f(a.sFlg);
}

// Counts the bytes a walk covers.
struct TSizer {
  bool wide;
  size_t n = 0;
  template <class T>
  constexpr void operator()(const T&) {
    n += sizeof(T);
  }
  constexpr void Attr(const TEntJwwAttr& a, int) { AttrFields(*this, a, wide); }
  constexpr void Number(const uint32_t& v) { (*this)(v); }
};

// Bytes of the fixed part `Part` of a `Rec`, wide (version 351 on) or narrow.
// The record a sizing walk goes over. The sizer never reads a field, so the walk needs no
// record made in the constant evaluation (a record with std::string members cannot be made
// there by every compiler the project builds with); this one only lends its fields' types.
template <class Rec>
inline const Rec kSizingRecord{};

template <class Rec, class Part>
constexpr size_t FixedBytes(bool wide) {
  TSizer z{wide};
  Part{}(z, kSizingRecord<Rec>);
  return z.n;
}

// Reads little-endian fields out of a fixed part that ends at `end`. Running past the end, or
// stopping short of it, is a part and a size out of step: it fails in debug builds.
struct TDecoder {
  const uint8_t* p;
  const uint8_t* end;
  bool wide;
  template <class T>
  void operator()(T& v) {
    assert(static_cast<size_t>(end - p) >= sizeof v && "field beyond the fixed part");
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
  }
  void Attr(TEntJwwAttr& a, int) {
    AttrFields(*this, a, wide);
    if (!wide) a.nPenWidth = 0;
  }
  void Number(uint32_t& v) { (*this)(v); }
  void Done() const { assert(p == end && "fixed part not read to its end"); }
};

// Builds a fixed part for version Ver in [p, end), with the same checks as the decoder.
// Attribute blocks are stored as AttrForWrite adjusts them, block numbers as `numbers`
// renumbers them (as stored when there is none).
struct TEncoder {
  uint8_t* p;
  uint8_t* end;
  int32_t Ver;
  const TBlockNumbers* numbers = nullptr;
  bool convertDown = false;
  template <class T>
  void operator()(T v) {
    assert(static_cast<size_t>(end - p) >= sizeof v && "field beyond the fixed part");
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
  }
  void Attr(const TEntJwwAttr& a, int kind) {
    const TEntJwwAttr w = AttrForWrite(Ver, a, kind, convertDown);
    AttrFields(*this, w, Ver >= 351);
  }
  void Number(uint32_t v) { (*this)(numbers ? (*numbers)(v) : v); }
  void Done() const { assert(p == end && "fixed part not written to its end"); }
};

// The attribute block alone, written for write kind `kind`.
struct TAttrPart {
  int kind = 0;
  template <class F, class A>
  constexpr void operator()(F& f, A& a) const {
    f.Attr(a, kind);
  }
};

// A fixed part in place in the read buffer when it lies there whole, else read into `buf`.
// Bytes that do not arrive are zero, as in the fresh record they are read into; a read that
// delivers nothing at all raises when checked, saying it ends `where`.
inline const uint8_t* ReadFixed(TJwwIn& s, uint8_t* buf, size_t size, bool checked,
                                const char* where = "inside a record") {
  if (const uint8_t* here = s.Take(size)) return here;
  const size_t got = s.Read(buf, size);
  if (got < size) std::memset(buf + got, 0, size - got);
  if (checked && got == 0) ThrowIO(TJwwErrorKind::Truncated, std::string("the file ends ") + where);
  return buf;
}

// Reads the fixed part `part` of `r`.
template <class Rec, class Part>
void ReadPart(TJwwIn& s, bool wide, bool checked, Part part, Rec& r,
              const char* where = "inside a record") {
  constexpr size_t kWide = FixedBytes<Rec, Part>(true), kNarrow = FixedBytes<Rec, Part>(false);
  static_assert(kWide >= kNarrow);
  const size_t size = wide ? kWide : kNarrow;
  uint8_t buf[kWide];
  const uint8_t* p = ReadFixed(s, buf, size, checked, where);
  TDecoder d{p, p + size, wide};
  part(d, r);
  d.Done();
}

// Writes the fixed part `part` of `r` for version Ver, built straight in the write buffer
// when it has the room.
template <class Rec, class Part>
void WritePart(TJwwOut& s, int32_t Ver, bool convertDown, Part part, const Rec& r,
               const TBlockNumbers* numbers = nullptr) {
  constexpr size_t kWide = FixedBytes<Rec, Part>(true), kNarrow = FixedBytes<Rec, Part>(false);
  static_assert(kWide >= kNarrow);
  const size_t n = Ver >= 351 ? kWide : kNarrow;
  uint8_t aside[kWide];
  uint8_t* room = s.Room(n);
  uint8_t* start = room ? room : aside;
  TEncoder e{start, start + n, Ver, numbers, convertDown};
  part(e, r);
  e.Done();
  if (room)
    s.Commit(n);
  else
    s.Write(aside, n);
}

}  // namespace jww
