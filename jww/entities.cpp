// Entity lists: the seven record layouts, read into the per-kind arrays and the order list,
// and written back from the order list.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "jww/internal.h"
#include "jww/strutil.h"
#include "platform/file.h"

namespace jww {
namespace {

// ---- The seven record layouts ----
//
// The fixed parts, each one walk over its fields (internal.h), and below them each record as
// one walk over its fixed parts, texts and nested records, run by the reader, the writer and
// the sizer alike.

constexpr auto kLinePart = [](auto& f, auto& r) {
  f.Attr(r.att, kLine);
  f(r.start_x), f(r.start_y), f(r.end_x), f(r.end_y);
};

constexpr auto kEnkoPart = [](auto& f, auto& r) {
  f.Attr(r.att, kEnko);
  f(r.start_x), f(r.start_y), f(r.dHankei), f(r.radKaishiKaku), f(r.radEnkoKaku);
  f(r.radKatamukiKaku), f(r.dHenpeiRitsu), f(r.bZenEnFlg);
};

constexpr auto kTenPart = [](auto& f, auto& r) {
  f.Attr(r.att, kTen);
  f(r.start_x), f(r.start_y), f(r.bKariten);
};
// Follows a point whose own pen style is 100.
constexpr auto kTenCodePart = [](auto& f, auto& r) {
  f(r.nCode), f(r.radKaitenKaku), f(r.dBairitsu);
};

constexpr auto kMojiPart = [](auto& f, auto& r) {
  f.Attr(r.att, kMoji);
  f(r.start_x), f(r.start_y), f(r.end_x), f(r.end_y), f(r.nMojiShu);
  f(r.dSizeX), f(r.dSizeY), f(r.dKankaku), f(r.degKakudo);
};

constexpr auto kSxfModePart = [](auto& f, auto& r) { f(r.bSxfMode); };

constexpr auto kSolidPart = [](auto& f, auto& r) {
  f.Attr(r.att, kSolid);
  f(r.start_x), f(r.start_y), f(r.end_x), f(r.end_y);
  f(r.DPoint2_x), f(r.DPoint2_y), f(r.DPoint3_x), f(r.DPoint3_y);
};
// Follows a solid whose own pen colour is 10.
constexpr auto kSolidColorPart = [](auto& f, auto& r) { f(r.Color); };

constexpr auto kBlockPart = [](auto& f, auto& r) {
  f.Attr(r.att, kBlock);
  f(r.DPKijunTen_x), f(r.DPKijunTen_y), f(r.dBairitsuX), f(r.dBairitsuY), f(r.radKaitenKaku);
  f.Number(r.nNumber);
};

// A record as the reader fills it, or as the writer and the sizer see it.
template <class Rec, class IO>
using RecordOf = std::conditional_t<IO::kReading, Rec, const Rec>;

// `checked`: whether a fixed part that delivers no byte at all fails the record.
template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwLine, IO>& r, bool checked = true) {
  io.Fixed(kLinePart, r, checked);
}

template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwEnko, IO>& r) {
  io.Fixed(kEnkoPart, r, true);
}

template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwTen, IO>& r, bool checked = true) {
  io.Fixed(kTenPart, r, checked);
  if (r.att.nPenStyle == 100) io.Fixed(kTenCodePart, r, false);
}

// `references`: the text may be an image reference that FileOutOpt rewrites.
template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwMoji, IO>& r, bool references = true) {
  io.Fixed(kMojiPart, r, true);
  io.Text(r.strFontName, TTextRole::Name);
  io.Text(r.str, references ? TTextRole::Reference : TTextRole::Content);
}

// Older files carry no SXF part: its records take the dimension's attribute.
void NoSxfPart(TEntJwwSunpo& r) {
  r.bSxfMode = 0;
  for (TEntJwwLine* l : {&r.Ho1, &r.Ho2}) {
    *l = TEntJwwLine{};
    TJwwData::CopyAttr(r.att, l->att);
  }
  for (TEntJwwTen* t : {&r.Te1, &r.Te2, &r.Kt1, &r.Kt2}) {
    *t = TEntJwwTen{};
    TJwwData::CopyAttr(r.att, t->att);
    t->att.nPenStyle = 0;
  }
}

template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwSunpo, IO>& r) {
  io.Fixed(TAttrPart{kSunpo}, r.att, false);
  Walk(io, r.Sen, false);
  Walk(io, r.Moji, false);
  if (io.Version() >= 420) {
    io.Fixed(kSxfModePart, r, false);
    Walk(io, r.Ho1, false);
    Walk(io, r.Ho2, false);
    Walk(io, r.Te1, false);
    Walk(io, r.Te2, false);
    Walk(io, r.Kt1, false);
    Walk(io, r.Kt2, true);
  } else if constexpr (IO::kReading) {
    NoSxfPart(r);
  }
}

template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwSolid, IO>& r) {
  io.Fixed(kSolidPart, r, true);
  if (r.att.nPenColor == 10) io.Fixed(kSolidColorPart, r, false);
}

template <class IO>
constexpr void Walk(IO& io, RecordOf<TEntJwwBlock, IO>& r) {
  io.Fixed(kBlockPart, r, true);
}

// The image reference rewritings that FileOutOpt selects for text records.
std::string RewriteReference(std::string text, int32_t opt) {
  constexpr std::string_view kTempRef = "^@BM%temp%", kRef = "^@BM";
  if ((opt & 8) && text.starts_with(kTempRef)) text.replace(0, kTempRef.size(), kRef);
  if ((opt & 1) && text.starts_with(kRef)) {
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
      const size_t cut = text.find_last_of("\\/:", comma);
      if (cut != std::string::npos && cut >= kRef.size())
        text.erase(kRef.size(), cut + 1 - kRef.size());
    }
  }
  return text;
}

// Runs a walk against the file being read.
struct TRecordReader {
  static constexpr bool kReading = true;
  TJwwTextForm& form;  // notes a text in the Unicode form
  TJwwIn& s;
  int32_t ver;
  int32_t Version() const { return ver; }
  template <class Part, class Rec>
  void Fixed(Part part, Rec& r, bool checked) {
    ReadPart(s, ver >= 351, checked, part, r);
  }
  void Text(std::string& t, TTextRole role) {
    t = role == TTextRole::Name ? ReadNameText(s, form) : ReadText(s, form);
  }
};

// Runs a walk against the file being written as version Ver.
struct TRecordWriter {
  static constexpr bool kReading = false;
  TJwwData& doc;
  TJwwOut& s;
  int32_t Ver;
  const TBlockNumbers& numbers;
  bool convertDown;  // as ConvertsStylesDown says for this save
  int32_t Version() const { return Ver; }
  template <class Part, class Rec>
  void Fixed(Part part, const Rec& r, bool) {
    WritePart(s, Ver, convertDown, part, r, &numbers);
  }
  void Text(const std::string& t, TTextRole role) {
    if (role == TTextRole::Name)
      doc.WriteCleanStr(s, t);
    else if (role == TTextRole::Reference && (doc.FileOutOpt & 9))
      doc.WriteStr(s, RewriteReference(t, doc.FileOutOpt));
    else
      doc.WriteStr(s, t);
  }
};

// Runs a walk to count the bytes a record takes in version `ver`, its texts empty.
struct TRecordSizer {
  static constexpr bool kReading = false;
  int32_t ver;
  uint64_t n = 0;
  constexpr int32_t Version() const { return ver; }
  template <class Part, class Rec>
  constexpr void Fixed(Part, const Rec&, bool) {
    n += FixedBytes<Rec, Part>(ver >= 351);
  }
  constexpr void Text(const std::string&, TTextRole) { n += 1; }  // an empty text's length byte
};

// Runs a walk over a record of the file being read that stays in the file: its fixed parts
// are decoded, as what follows depends on them, its texts only passed over.
struct TRecordSkimmer {
  static constexpr bool kReading = true;
  TRecordSkimmer(TJwwTextForm& f, TJwwIn& in, int32_t v, TJwwKept& k)
      : form(f), s(in), ver(v), kept(k) {}
  TJwwTextForm& form;
  TJwwIn& s;
  int32_t ver;
  TJwwKept& kept;
  int32_t record = 0;  // where the record being read starts
  std::string raw;
  int32_t Version() const { return ver; }
  template <class Part, class Rec>
  void Fixed(Part part, Rec& r, bool checked) {
    ReadPart(s, ver >= 351, checked, part, r);
  }
  void Text(std::string&, TTextRole role) {
    if (CaptureStr(s, raw)) form = TJwwTextForm::Unicode;  // as ReadStr notes it
    // A picture reference starts "^@BM"; a conservative test on the bytes of either form.
    if (role == TTextRole::Reference && raw.find('^') != std::string::npos &&
        (kept.references.empty() || kept.references.back() != record))
      kept.references.push_back(record);
  }
};

// Runs a walk that reads a kept record from the file it was loaded from and writes it at once
// through a record writer, for the version it was read as.
template <class Writer>
struct TRecordCopier {
  static constexpr bool kReading = true;
  TKeptReader& kept;
  TJwwIn& in;
  Writer& out;
  int32_t Version() const { return out.Ver; }
  template <class Part, class Rec>
  void Fixed(Part part, Rec& r, bool checked) {
    ReadPart(in, out.Ver >= 351, checked, part, r);
    out.Fixed(part, std::as_const(r), checked);
  }
  void Text(std::string&, TTextRole role) { kept.CopyText(role, out); }
};

// Bytes of the smallest object of a `Rec` in version `ver`: a class reference and the record
// with every switchable part off and its texts empty.
template <class Rec>
uint64_t SmallestObject(int32_t ver) {
  TRecordSizer z{ver};
  const Rec r{};
  Walk(z, r);
  return kTagBytes + z.n;
}

// Reads one record of `kind` into a fresh element and appends it; returns its index.
int32_t ReadRecord(TJwwData& doc, TJwwIn& s, int kind, TListRef& l) {
  TRecordReader io{doc.StrForm, s, doc.Enthd.jwVer};
  return l.WithKind(kind, [&](auto& array, int32_t& count) {
    // Read in place: a dimension record is large enough that building it aside and moving it
    // in shows in the load time of a big drawing.
    auto& rec = array.emplace_back();
    try {
      Walk(io, rec);
    } catch (...) {
      array.pop_back();  // a record that cannot be read is not kept
      throw;
    }
    return count++;
  });
}

// Bytes of a line or an arc, the kept kinds that are only a fixed part.
size_t PlainBytes(int kind, bool wide) {
  static constexpr size_t kLine[2] = {FixedBytes<TEntJwwLine, decltype(kLinePart)>(false),
                                      FixedBytes<TEntJwwLine, decltype(kLinePart)>(true)};
  static constexpr size_t kEnko[2] = {FixedBytes<TEntJwwEnko, decltype(kEnkoPart)>(false),
                                      FixedBytes<TEntJwwEnko, decltype(kEnkoPart)>(true)};
  return kind == jww::kLine ? kLine[wide] : kEnko[wide];
}

// Records of the kept kinds, read only to find where each ends and that it is whole.
struct TSkimmed {
  TEntJwwLine line;
  TEntJwwEnko enko;
  TEntJwwMoji moji;
  TEntJwwSunpo sunpo;
  TEntJwwSolid solid;
  TEntJwwBlock block;
  // Reads the record of kept kind `kind` at the stream's place and forgets it.
  template <class IO>
  void Read(IO& io, int kind) {
    switch (kind) {
      case kLine:
        return Walk(io, line);
      case kEnko:
        return Walk(io, enko);
      case kMoji:
        return Walk(io, moji);
      case kSunpo:
        return Walk(io, sunpo);
      case kSolid:
        return Walk(io, solid);
      default:
        assert(kind == kBlock);
        return Walk(io, block);
    }
  }
};

// The entity kind a class tag stands for, or kDropped when it names no class.
// The entity kind a reference to class index `index` stands for, or kDropped.
int KindOfIndex(uint32_t index, const TJwwTagState& tags) {
  // An index no class has taken yet names nothing: a file never refers to index 0.
  if (index == 0) return kDropped;
  for (int k = kBlock; k >= kLine; --k)
    if (tags.ClassIndex[k] == index) return k;
  return kDropped;
}

int KindOfTag(const TJwwClassTag& tag, TJwwTagState& tags) {
  if (tag.isNew) {
    for (int k = kLine; k <= kBlock; ++k) {
      if (tag.name == kClassNames[k]) {
        tags.ClassIndex[k] = tag.index;
        return k;
      }
    }
    ThrowIO(TJwwErrorKind::Format, "unknown class \"" + tag.name + "\" in an entity list");
  }
  return KindOfIndex(tag.index, tags);
}

// The kind of the next object's tag. Most tags refer to a class already introduced, two
// bytes read in place here; the rest go through ReadClassTag.
int ReadKind(TJwwData& doc, TJwwIn& s) {
  if (!s.trace) {
    if (const uint8_t* p = s.Take(2)) {
      uint16_t t = 0;
      std::memcpy(&t, p, sizeof t);
      if (t > 0x8000 && t != 0xFFFF) return KindOfIndex(t - 0x8000u, s.tags);
      s.Seek(s.Position() - 2);
    }
  }
  return KindOfTag(doc.ReadClassTag(s), s.tags);
}

// Room for the records a long list may hold, taken once instead of in a dozen doublings that
// each copy every record and touch fresh pages. No kind can hold more records than the file
// has bytes left for its smallest one, so the room is bounded by the file; the pages of room
// that stay unused are never touched and cost no memory.
void MakeRoom(TListRef& l, uint32_t n, uint64_t bytesLeft, int32_t ver, bool keep) {
  if (n <= 1024) return;
  auto reserve = [](auto& v, uint64_t most) {
    if (most <= 1024) return;
    try {
      v.reserve(v.size() + static_cast<size_t>(most));
    } catch (const std::bad_alloc&) {
      // the list grows step by step instead
    }
  };
  const uint64_t points = std::min<uint64_t>(n, bytesLeft / SmallestObject<TEntJwwTen>(ver));
  // Left in the file, the other kinds take no room; the order list holds only the points.
  if (keep) {
    reserve(l.ten, points);
    reserve(l.order, points);
    return;
  }
  l.ForEachArray([&](auto& v) {
    using Rec = typename std::remove_reference_t<decltype(v)>::value_type;
    reserve(v, std::min<uint64_t>(n, bytesLeft / SmallestObject<Rec>(ver)));
  });
}

// A short list gives its spare room back; a long one keeps it, as giving it back would copy
// every record once more, and room never touched costs nothing.
template <class V>
void Trim(V& v) {
  if (v.capacity() != v.size() && v.capacity() * sizeof(typename V::value_type) < (size_t{1} << 20))
    v.shrink_to_fit();
}

// A dimension whose SXF part becomes six list objects of its own when a drawing read from
// version 420 or later is written below 420.
bool Expands(const TJwwData& doc, int32_t Ver, const TEntJwwSunpo& r) {
  return Ver < 420 && doc.Enthd.jwVer >= 420 && r.bSxfMode != 0;
}

// The six objects an expanded dimension's SXF part becomes, each with its own tag and index.
// The two Kt points are stored as temporary points whatever they hold.
void WriteSxfObjects(TRecordWriter& io, const TEntJwwSunpo& r) {
  auto object = [&](TJwwKind kind, const auto& rec) {
    io.doc.WriteClassTag(io.s, io.Ver, kind);
    Walk(io, rec);
    ++io.s.tags.ObjIndex;
  };
  object(kLine, r.Ho1);
  object(kLine, r.Ho2);
  object(kTen, r.Te1);
  object(kTen, r.Te2);
  for (TEntJwwTen t : {r.Kt1, r.Kt2}) {
    t.bKariten = 1;
    object(kTen, t);
  }
}

}  // namespace

const uint64_t kMinObjectBytes = std::min(
    {SmallestObject<TEntJwwLine>(0), SmallestObject<TEntJwwEnko>(0), SmallestObject<TEntJwwTen>(0),
     SmallestObject<TEntJwwMoji>(0), SmallestObject<TEntJwwSunpo>(0),
     SmallestObject<TEntJwwSolid>(0), SmallestObject<TEntJwwBlock>(0)});

TKeptReader::TKeptReader(const TJwwKept& kept) : kept_(kept), in_(*kept.file) {
  // A file rewritten in place since the load would hand the save other records than the
  // document noted; the size and the time of the last write tell.
  std::error_code ec;
  if (in_.Size() != kept.size || kept.file->Modified(ec) != kept.modified || ec)
    ThrowIO(TJwwErrorKind::Changed, "");
}

template <class Rec>
const Rec& TKeptReader::Read(int32_t at, Rec& rec) {
  in_.Seek(static_cast<uint64_t>(at));
  // A fresh record, as a load reads into: a part the record does not hold (a solid's colour)
  // must not keep the last record's value.
  rec = Rec{};
  TJwwTextForm form{};  // the load noted it
  TRecordReader io{form, in_, kept_.ver};
  Walk(io, rec);
  // The load read this record whole: anything less is a file changed since.
  if (in_.RanShort()) ThrowIO(TJwwErrorKind::Changed, "");
  return rec;
}

template <class Fn>
void TKeptReader::With(int kind, int32_t at, Fn&& fn) {
  switch (kind) {
    case kLine:
      return fn(Read(at, line_));
    case kEnko:
      return fn(Read(at, enko_));
    case kMoji:
      return fn(Read(at, moji_));
    case kSunpo:
      return fn(Read(at, sunpo_));
    case kSolid:
      return fn(Read(at, solid_));
    default:
      assert(kind == kBlock);
      return fn(Read(at, block_));
  }
}

bool TKeptReader::CanCopy(int32_t Ver, int32_t docVer) const {
  return Ver == kept_.ver && docVer == kept_.ver;
}

template <class Writer>
void TKeptReader::Copy(int kind, int32_t at, Writer& out) {
  in_.Seek(static_cast<uint64_t>(at));
  if (kind == kLine || kind == kEnko) {
    // Its attribute block as the writer would store it is all a line or an arc can change:
    // the rest is numbers copied as they are. Unchanged, the record's bytes are the output.
    const bool wide = out.Ver >= 351;
    const size_t size = PlainBytes(kind, wide);
    if (const uint8_t* p = in_.Take(size)) {
      TEntJwwAttr a;
      TDecoder attr{p, p + size, wide};
      attr.Attr(a, kind);
      if (AttrForWrite(out.Ver, a, kind, out.convertDown) == a) {
        out.s.Write(p, size);
        return;
      }
      in_.Seek(static_cast<uint64_t>(at));
    }
  }
  TRecordCopier<Writer> io{*this, in_, out};
  switch (kind) {
    case kLine:
      Walk(io, line_);
      break;
    case kEnko:
      Walk(io, enko_);
      break;
    case kMoji:
      Walk(io, moji_);
      break;
    case kSunpo:
      Walk(io, sunpo_);
      break;
    case kSolid:
      Walk(io, solid_);
      break;
    default:
      assert(kind == kBlock);
      Walk(io, block_);
  }
  if (in_.RanShort()) ThrowIO(TJwwErrorKind::Changed, "");
}

template <class Writer>
void TKeptReader::CopyText(TTextRole role, Writer& out) {
  constexpr size_t kLongestText = 256;
  CaptureStr(in_, raw_);
  raw_.push_back(static_cast<char>(role));
  if (raw_.size() <= kLongestText) {
    // Places in step with the drawing's size: a small drawing's save should not clear more
    // of them than it has texts.
    if (written_.empty())
      written_.resize(std::clamp<size_t>(std::bit_ceil(kept_.size / 1024), 64, 1024));
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : raw_) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    TWritten& place = written_[h & (written_.size() - 1)];
    if (place.raw != raw_) {
      place.bytes.clear();
      WriteText(role, out, place.bytes);
      place.raw = raw_;
    }
    out.s.Write(place.bytes.data(), place.bytes.size());
    return;
  }
  std::string bytes;
  WriteText(role, out, bytes);
  out.s.Write(bytes.data(), bytes.size());
}

// Decodes the text in raw_ as the load decodes it, then writes it as the writer writes it
// into `bytes`.
template <class Writer>
void TKeptReader::WriteText(TTextRole role, Writer& out, std::string& bytes) {
  TJwwIn text(std::span(reinterpret_cast<const uint8_t*>(raw_.data()), raw_.size() - 1));
  TJwwTextForm form{};  // the load noted it
  std::string decoded;
  TRecordReader{form, text, kept_.ver}.Text(decoded, role);
  TJwwOut to(bytes);
  Writer writer{out.doc, to, out.Ver, out.numbers, out.convertDown};
  writer.Text(decoded, role);
}

const TEntJwwMoji& TKeptReader::Text(int32_t at) {
  return Read(at, moji_);
}

const TEntJwwSunpo& TKeptReader::Dimension(int32_t at) {
  return Read(at, sunpo_);
}

void ReadList(TJwwData& doc, TJwwIn& s, uint32_t n, TListRef l, const std::string& where,
              TJwwKept* keep, TKeptList* full) {
  uint32_t p = 0;
  if (full) {
    // The document's list grows by the entries it holds, the full order by every entry.
    l.order.clear();
    l.orderLen = 0;
    full->order.reserve(n);
  } else {
    l.order.assign(n, TEntJwwNo{});
  }
  MakeRoom(l, n, s.Remaining(), doc.Enthd.jwVer, full != nullptr);
  std::optional<TRecordSkimmer> skimmer;
  std::unique_ptr<TSkimmed> skimmed;
  for (uint32_t r = 0; r < n;) {
    if (s.trace) s.Note(where + " object " + std::to_string(r));
    const int kind = ReadKind(doc, s);
    if (kind == kDropped) continue;  // a reference to no class: nothing follows it
    try {
      if (full && KeptKind(kind)) {
        // Where the record starts is all that is noted of it; the file holds the rest.
        const auto at = static_cast<int32_t>(s.Position());
        if (!skimmed) {
          skimmed = std::make_unique<TSkimmed>();
          skimmer.emplace(doc.StrForm, s, doc.Enthd.jwVer, *keep);
        }
        // A line or an arc whole in the buffer is passed over: nothing in it decides its size.
        if ((kind != kLine && kind != kEnko) || !s.Take(PlainBytes(kind, doc.Enthd.jwVer >= 351))) {
          skimmer->record = at;
          skimmed->Read(*skimmer, kind);
          if (kind == kBlock) full->inserts.push_back(skimmed->block.nNumber);
        }
        full->order.push_back({kind, at});
      } else {
        const int32_t index = ReadRecord(doc, s, kind, l);
        if (full) {
          full->order.push_back({0, l.orderLen});
          l.order.push_back({kind, index});
          full->own = static_cast<size_t>(++l.orderLen);
        } else {
          l.order[p++] = {kind, index};
        }
        if (s.trace)
          s.trace->back().what +=
              std::string(": ") + kClassNames[kind].data() + " #" + std::to_string(index);
      }
    } catch (const EJwwIOError& e) {
      // A record that cannot be read is left out; the object still counts as read.
      if (e.kind() != TJwwErrorKind::Truncated) throw;
    }
    ++r;
    ++s.tags.ObjIndex;
  }
  l.ForEachArray([](auto& v) { Trim(v); });
}

namespace {

// Calls own(entry) for each entry of the list's order list and, with `full`, left(entry) for
// each record the load left in the file, in the full order, with the entries added to the
// list since the load at its end.
template <class Own, class Left>
void ForEachInOrder(const TListRef& l, const TKeptList* full, Own own, Left left) {
  const auto entries = OrderInUse(l.order, l.orderLen);
  if (!full) {
    for (const TEntJwwNo& e : entries) own(e);
    return;
  }
  for (const TKeptEntry& k : full->order) {
    if (k.kind != 0)
      left(k);
    else if (static_cast<size_t>(k.at) < entries.size())
      own(entries[k.at]);
  }
  for (size_t j = full->own; j < entries.size(); ++j) own(entries[j]);
}

}  // namespace

void WriteList(TJwwData& doc, TJwwOut& s, int32_t Ver, const TListRef& l, bool definitionObject,
               const TBlockNumbers& numbers, TKeptReader* kept, const TKeptList* full) {
  // The count is that of the objects that follow, taken from the order itself so that a count
  // out of step with it can never produce a file whose count lies.
  const bool mayExpand = Ver < 420 && doc.Enthd.jwVer >= 420;
  uint64_t c = 0;
  ForEachInOrder(
      l, full,
      [&](const TEntJwwNo& e) {
        if (!IsLiveEntry(e)) return;
        const size_t held =
            l.WithKind(e.EntType, [](const auto& array, int32_t) { return array.size(); });
        if (e.EntNo < 0 || static_cast<size_t>(e.EntNo) >= held)
          ThrowIO(TJwwErrorKind::Format, "the order list names a record that does not exist");
        ++c;
        if (e.EntType == kSunpo && Expands(doc, Ver, l.sunpo[e.EntNo])) c += 6;
      },
      [&](const TKeptEntry& k) {
        if (!kept || k.at < 0)
          ThrowIO(TJwwErrorKind::Format, "the order list names a record that does not exist");
        ++c;
        if (k.kind == kSunpo && mayExpand && Expands(doc, Ver, kept->Dimension(k.at))) c += 6;
      });
  if (c > 0xFFFFFFFFu) ThrowIO(TJwwErrorKind::Format, "too many objects for one list");
  doc.WriteCount(s, static_cast<uint32_t>(c));
  if (definitionObject) ++s.tags.ObjIndex;

  TRecordWriter io{doc, s, Ver, numbers, ConvertsStylesDown(doc, Ver)};
  auto write = [&](int kind, const auto& rec) {
    doc.WriteClassTag(s, Ver, static_cast<TJwwKind>(kind));
    Walk(io, rec);
    ++s.tags.ObjIndex;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(rec)>, TEntJwwSunpo>)
      if (Expands(doc, Ver, rec)) WriteSxfObjects(io, rec);
  };
  const bool copy = kept && kept->CanCopy(Ver, doc.Enthd.jwVer);
  ForEachInOrder(
      l, full,
      [&](const TEntJwwNo& e) {
        if (!IsLiveEntry(e)) return;
        l.WithKind(e.EntType,
                   [&](const auto& array, int32_t) { write(e.EntType, array[e.EntNo]); });
      },
      [&](const TKeptEntry& k) {
        if (copy) {  // never expands: the version is the one read
          doc.WriteClassTag(s, Ver, static_cast<TJwwKind>(k.kind));
          kept->Copy(k.kind, k.at, io);
          ++s.tags.ObjIndex;
        } else {
          kept->With(k.kind, k.at, [&](const auto& rec) { write(k.kind, rec); });
        }
      });
}

void DecodeKeptList(TKeptReader& kept, const TKeptList& full, const TListRef& l) {
  std::vector<TEntJwwNo> order;
  order.reserve(full.order.size() + static_cast<size_t>(std::max(l.orderLen, 0)));
  ForEachInOrder(
      l, &full, [&](const TEntJwwNo& e) { order.push_back(e); },
      [&](const TKeptEntry& k) {
        kept.With(k.kind, k.at, [&](const auto& rec) {
          using Rec = std::remove_cvref_t<decltype(rec)>;
          l.WithKind(k.kind, [&](auto& array, int32_t& count) {
            if constexpr (std::is_same_v<
                              typename std::remove_reference_t<decltype(array)>::value_type, Rec>) {
              order.push_back({k.kind, static_cast<int32_t>(array.size())});
              array.push_back(rec);
              ++count;
            }
          });
        });
      });
  l.order = std::move(order);
  l.orderLen = static_cast<int32_t>(l.order.size());
}

}  // namespace jww
