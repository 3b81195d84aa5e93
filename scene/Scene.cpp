/*
 * Turns a loaded Jw_cad document into a TScene of paper-millimetre primitives. BuildScene takes
 * the paper from the header's size code and the background from the first pen colour, then a
 * TBuilder walks the drawing's entity list in stored order. Each entity passes through an affine
 * TXf; a block insert recurses into its definition with its placement composed onto the current
 * one, while ancestors_ tracks the open definitions. Every primitive first asks Room(), which
 * stops the walk once the item count reaches the budget. Points are tagged with what the chosen
 * sweep does to them and counted into the scene's four totals.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "jww/PointSweep.h"
#include "jww/strutil.h"

namespace scene {
namespace {

using namespace jww;

constexpr double kPi = std::numbers::pi;

// Where a definition's point (u, v) lands: (a·u + b·v + e, c·u + d·v + f).
struct TXf {
  // Identity by default, so a TXf{} leaves coordinates as stored.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  TPt operator()(double u, double v) const { return {a * u + b * v + e, c * u + d * v + f}; }
  // Inner is applied first: with inner a shift by (10, 0) and this a doubling (a = d = 2), the
  // point (0, 0) lands at (20, 0).
  TXf Then(const TXf& inner) const {  // this ∘ inner
    return {a * inner.a + b * inner.c,     a * inner.b + b * inner.d,
            c * inner.a + d * inner.c,     c * inner.b + d * inner.d,
            a * inner.e + b * inner.f + e, c * inner.e + d * inner.f + f};
  }
};

// One entity list with the arrays its entries index: the drawing's or a definition's.
struct TList {
  // The list only refers to the arrays, so it must not outlive the document or definition they
  // belong to.
  const std::vector<TEntJwwNo>& order;
  int32_t len;
  const std::vector<TEntJwwLine>& line;
  const std::vector<TEntJwwEnko>& enko;
  const std::vector<TEntJwwTen>& ten;
  const std::vector<TEntJwwMoji>& moji;
  const std::vector<TEntJwwSunpo>& sunpo;
  const std::vector<TEntJwwSolid>& solid;
  const std::vector<TEntJwwBlock>& block;
};

template <class T>
const T* At(const std::vector<T>& v, int32_t i) {
  // Any index outside the array, negative ones included, gives null, so an entry naming a missing
  // entity draws nothing.
  return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[i] : nullptr;
}

class TBuilder {
 public:
  TBuilder(const TJwwData& doc, const TSweepChoice& choice, size_t budget, TScene& out)
      : doc_(doc), choice_(choice), budget_(budget), out_(out) {}

  // The drawing's own list, with the identity placement and as top level, so layer states apply to
  // it.
  void Top() {
    const TList top{doc_.EntNo,   doc_.Enthd.n1, doc_.EntLine,  doc_.EntEnko, doc_.EntTen,
                    doc_.EntMoji, doc_.EntSunpo, doc_.EntSolid, doc_.EntBlock};
    List(top, TXf{}, false);
  }

 private:
  const TJwwData& doc_;
  TSweepChoice choice_;
  size_t budget_;
  TScene& out_;
  std::vector<int32_t> ancestors_;  // definitions being drawn, outermost first

  bool Room() {
    // Checked before each primitive is added; once the budget is reached the flag stops List at
    // its next entry, at every nesting depth.
    if (out_.items.size() < budget_) return true;
    out_.truncated = true;
    return false;
  }

  // Jw_cad leaves out what lies on a hidden layer or in a hidden group; the layer being
  // written to is always shown.
  bool Hidden(const TEntJwwAttr& att) const {
    // Only the low four bits count, so group and layer stay in 0..15 and the layer index k in
    // 0..255; group 2, layer 3 gives k = 35. Tables too short to answer leave the entity shown.
    const int g = att.nGLayer & 15, l = att.nLayer & 15;
    if (g == doc_.Enthd.nWriteGLay && static_cast<size_t>(g) < doc_.EntLgrp.size() &&
        doc_.EntLgrp[g].anWriteLay == l)
      return false;
    if (static_cast<size_t>(g) < doc_.EntLgrp.size() && doc_.EntLgrp[g].anGLay == 0) return true;
    const size_t k = static_cast<size_t>(g) * 16 + l;
    return k < doc_.EntLay.size() && doc_.EntLay[k].aanLay == 0;
  }

  // Standard pens 1..9 and user pens 101..356 from the drawing's tables; anything else draws
  // with pen 1.
  TRgb PenColor(int pen) const {
    // User pen 101 reads EntColS[1]; pen 0, pen 100 and a user pen past the table fall back to pen
    // 1, and to black when the standard table is too short.
    if (pen >= 101 && static_cast<size_t>(pen - 100) < doc_.EntColS.size())
      return FromColorRef(doc_.EntColS[pen - 100].aPenColor);
    if (pen < 1 || pen > 9) pen = 1;
    if (static_cast<size_t>(pen) < doc_.EntCol.size())
      return FromColorRef(doc_.EntCol[pen].aPenColor);
    return {};
  }

  double PenWidth(const TEntJwwAttr& att) const {
    int hundredths = att.nPenWidth;
    const int pen = att.nPenColor;
    // A zero width on the entity takes the pen's printed width; both are in hundredths of a
    // millimetre, so 35 becomes 0.35 mm, held to 0.1..2 mm.
    if (hundredths == 0) {
      if (pen >= 101 && static_cast<size_t>(pen - 100) < doc_.EntColS.size())
        hundredths = doc_.EntColS[pen - 100].anPrtPenWidth;
      else if (pen >= 1 && static_cast<size_t>(pen) < doc_.EntCol.size())
        hundredths = doc_.EntCol[pen].anPrtPenWidth;
    }
    return std::clamp(hundredths / 100.0, 0.1, 2.0);
  }

  double PointRadius(const TEntJwwAttr& att) const {
    const int pen = att.nPenColor;
    // Used when the pen is in neither table; any radius is held to 0.1..1 mm.
    double r = 0.3;
    if (pen >= 101 && static_cast<size_t>(pen - 100) < doc_.EntColS.size())
      r = doc_.EntColS[pen - 100].adPrtTenHankei;
    else if (pen >= 1 && static_cast<size_t>(pen) < doc_.EntCol.size())
      r = doc_.EntCol[pen].adPrtTenHankei;
    return std::clamp(r, 0.1, 1.0);
  }

  // A 32-bit pattern, most significant bit first, one bit per unit of 0.2 mm × the pitch.
  static std::vector<double> Dashes(uint32_t bits, int pitch) {
    // All-off and all-on both mean continuous; without this the search for an on bit below would
    // find none.
    if (bits == 0 || bits == 0xFFFFFFFFu) return {};
    // The pitch is held to 1..20, so one bit spans 0.2 to 4 mm.
    const double unit = 0.2 * std::clamp(pitch, 1, 20);
    // Start at an "on" bit, so the dash array begins with a stroke.
    int start = 0;
    while (!((bits >> (31 - start)) & 1u)) ++start;
    std::vector<double> runs;
    bool on = true;
    int run = 0;
    // Read from the first on bit and wrapping round, so leading off bits join the trailing ones:
    // 0x0F0F0F0F reads as 0xF0F0F0F0, which at pitch 1 gives eight runs of 0.8 mm.
    for (int k = 0; k < 32; ++k) {
      const bool bit = (bits >> (31 - (start + k) % 32)) & 1u;
      if (bit != on) {
        runs.push_back(run * unit);
        on = bit;
        run = 0;
      }
      ++run;
    }
    runs.push_back(run * unit);
    // An odd count arises when bit 31 and bit 0 are both on: 0xF000000F gives 0.8, 4.8, 0.8, and
    // the zero gap keeps on and off in pairs so they never swap when the pattern repeats.
    if (runs.size() % 2) runs.push_back(0);
    return runs;
  }

  TStroke Stroke(const TEntJwwAttr& att) const {
    TStroke s;
    s.color = PenColor(att.nPenColor);
    s.width = PenWidth(att);
    const int style = att.nPenStyle;
    // Type 1 is the continuous line; the table holds types 2 to 9.
    if (style >= 2 && style <= 9 && static_cast<size_t>(style - 2) < doc_.EntLtp1.size()) {
      const TEntJwwLineTypeNo& t = doc_.EntLtp1[style - 2];
      s.dash = Dashes(static_cast<uint32_t>(t.alLType), t.anPrtTokushuSenPich);
    } else if (style >= 16 && style <= 19 &&
               static_cast<size_t>(style - 16) < doc_.EntLtp3.size()) {
      const TEntJwwLineTypeNo& t = doc_.EntLtp3[style - 16];
      s.dash = Dashes(static_cast<uint32_t>(t.alLType), t.anPrtTokushuSenPich);
    } else if (style >= 31 && style <= 62 &&
               static_cast<size_t>(style - 30) < doc_.EntLtpS.size()) {
      const TEntJwwLineTypeExNo& t = doc_.EntLtpS[style - 30];
      s.dash = Dashes(static_cast<uint32_t>(t.alLType), t.anPrtTokushuSenPich);
    }
    return s;
  }

  void Line(const TEntJwwLine& r, const TXf& xf) {
    if (!Room()) return;
    TPolyline p;
    p.pts = {xf(r.start_x, r.start_y), xf(r.end_x, r.end_y)};
    p.stroke = Stroke(r.att);
    out_.items.push_back(std::move(p));
  }

  void Arc(const TEntJwwEnko& r, const TXf& xf) {
    if (!Room()) return;
    // The radius's sign is ignored, a zero flattening ratio is a circle, and a full circle ignores
    // the stored start and sweep angles.
    const double radius = std::abs(r.dHankei);
    const double flat = r.dHenpeiRitsu == 0 ? 1.0 : r.dHenpeiRitsu;
    const bool full = r.bZenEnFlg != 0;
    double start = full ? 0 : r.radKaishiKaku;
    double sweep = full ? 2 * kPi : r.radEnkoKaku;
    if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep)) return;
    sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
    // Enough segments that the chord error stays below about 0.02 mm on the paper.
    const double scale = std::sqrt(std::abs(xf.a * xf.d - xf.b * xf.c));
    const double rPaper = std::max(radius * scale * std::max(1.0, std::abs(flat)), 1e-6);
    // The angle whose chord sags 0.02 mm: at rPaper = 10, acos(0.998) ≈ 0.063, so step ≈ 0.126 rad
    // and a full circle takes 50 segments, always between 8 and 2048.
    const double step = 2 * std::acos(std::max(0.0, 1 - 0.02 / rPaper));
    const int n =
        std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / std::max(step, 1e-3))), 8, 2048);
    const double ct = std::cos(r.radKatamukiKaku), st = std::sin(r.radKatamukiKaku);
    TPolyline p;
    p.pts.reserve(n + 1);
    for (int k = 0; k <= n; ++k) {
      // A full circle is closed by the closed flag, so its point at 2π, equal to the first, is
      // left out.
      if (full && k == n) break;
      const double t = start + sweep * k / n;
      const double u = radius * std::cos(t), v = radius * flat * std::sin(t);
      // The ellipse is made about the origin, turned by radKatamukiKaku, moved to its centre, and
      // only then placed by xf.
      p.pts.push_back(xf(r.start_x + ct * u - st * v, r.start_y + st * u + ct * v));
    }
    p.closed = full;
    p.stroke = Stroke(r.att);
    out_.items.push_back(std::move(p));
  }

  void Point(const TEntJwwTen& r, const TXf& xf, bool inBlock, bool ofDimension, bool hidden) {
    if (!Room()) return;
    TMarker m;
    m.at = xf(r.start_x, r.start_y);
    m.temporary = r.bKariten != 0;
    m.inBlock = inBlock;
    m.ofDimension = ofDimension;
    // A dimension's point is never removed; any other point is removed when the sweep takes it
    // and, at top level, only when the sweep reaches top level.
    m.removed = !ofDimension && jww::SweepTakesPoint(r, choice_) &&
                (inBlock || jww::SweepReachesTopLevel(choice_));
    // A point the sweep removes is shown even on a hidden layer: that is where a user would
    // least expect to lose one.
    if (hidden && !m.removed) return;
    m.hiddenLayer = hidden;
    m.radius = PointRadius(r.att);
    m.color = PenColor(r.att.nPenColor);
    // Each drawn point is counted once into one of the four totals; a hidden point that is kept
    // returned above and is not counted.
    if (m.removed)
      ++(m.temporary ? out_.removedTemporary : out_.removedReal);
    else
      ++(m.temporary ? out_.keptTemporary : out_.keptReal);
    out_.items.push_back(m);
  }

  void Text(const TEntJwwMoji& r, const TXf& xf) {
    if (!Room()) return;
    // A picture reference, not a text Jw_cad shows.
    if (r.str.rfind("^@BM", 0) == 0) return;
    TLabel t;
    t.at = xf(r.start_x, r.start_y);
    const double rad = r.degKakudo * kPi / 180;
    // The base line's direction and the text's up direction after the placement.
    const TXf lin{xf.a, xf.b, xf.c, xf.d, 0, 0};
    const TPt along = lin(std::cos(rad), std::sin(rad));
    const TPt up = lin(-std::sin(rad), std::cos(rad));
    const double sx = std::hypot(along.x, along.y), sy = std::hypot(up.x, up.y);
    // The angle is taken after placement, so a rotated block turns its texts with it.
    t.angle = std::atan2(along.y, along.x) * 180 / kPi;
    t.sizeX = r.dSizeX * sx;
    t.sizeY = r.dSizeY * sy;
    t.spacing = r.dKankaku * sx;
    t.length = std::hypot(r.end_x - r.start_x, r.end_y - r.start_y) * sx;
    t.text = StripCtrl(r.str);
    t.font = r.strFontName;
    t.color = PenColor(r.att.nPenColor);
    out_.items.push_back(std::move(t));
  }

  void Solid(const TEntJwwSolid& r, const TXf& xf) {
    if (!Room()) return;
    TFill f;
    f.pts = {xf(r.start_x, r.start_y), xf(r.end_x, r.end_y), xf(r.DPoint2_x, r.DPoint2_y),
             xf(r.DPoint3_x, r.DPoint3_y)};
    // Pen 10 means the solid's own colour value in Color; any other pen takes the pen table, where
    // 10 alone would map to pen 1.
    f.color = r.att.nPenColor == 10 ? FromColorRef(static_cast<int32_t>(r.Color))
                                    : PenColor(r.att.nPenColor);
    out_.items.push_back(std::move(f));
  }

  void Dimension(const TEntJwwSunpo& r, const TXf& xf, bool inBlock) {
    Line(r.Sen, xf);
    Text(r.Moji, xf);
    // The line and text are always drawn; the two auxiliary lines and four points only when
    // bSxfMode is non-zero. The points are marked as a dimension's, so the sweep never removes
    // them, and not hidden, so they are drawn whatever their layer.
    if (r.bSxfMode == 0) return;
    Line(r.Ho1, xf);
    Line(r.Ho2, xf);
    for (const TEntJwwTen* p : {&r.Te1, &r.Te2, &r.Kt1, &r.Kt2})
      Point(*p, xf, inBlock, true, false);
  }

  void Insert(const TEntJwwBlock& r, const TXf& xf) {
    int32_t def = -1;
    // The first definition with the insert's number is used.
    for (size_t k = 0; k < doc_.EntBlockDef.size(); ++k)
      if (doc_.EntBlockDef[k].nNumber == r.nNumber) {
        def = static_cast<int32_t>(k);
        break;
      }
    // An unknown number draws nothing; a definition inside itself is drawn once, as the
    // block tree expands it.
    if (def < 0 || std::find(ancestors_.begin(), ancestors_.end(), def) != ancestors_.end()) return;
    const double c = std::cos(r.radKaitenKaku), s = std::sin(r.radKaitenKaku);
    // Scales by dBairitsuX and dBairitsuY, rotates by radKaitenKaku and moves to the reference
    // point; xf.Then(place) applies this before the outer placement.
    const TXf place{c * r.dBairitsuX, -s * r.dBairitsuY, s * r.dBairitsuX,
                    c * r.dBairitsuY, r.DPKijunTen_x,    r.DPKijunTen_y};
    const TEntJwwBlockDef& d = doc_.EntBlockDef[def];
    const TList members{d.mNo,   d.N,      d.mLine,  d.mEnko, d.mTen,
                        d.mMoji, d.mSunpo, d.mSolid, d.mBlock};
    // Popped afterwards, so one definition may be inserted side by side many times; only an insert
    // inside its own descendants is cut.
    ancestors_.push_back(def);
    List(members, xf.Then(place), true);
    ancestors_.pop_back();
  }

  void List(const TList& list, const TXf& xf, bool inBlock) {
    // Inside a block, layer states are not checked: a shown insert shows all its members.
    // Top-level points are passed on with their hidden state instead of being skipped, so Point
    // can keep the ones the sweep removes.
    for (const TEntJwwNo& e : OrderInUse(list.order, list.len)) {
      if (out_.truncated) break;
      switch (e.EntType) {
        case kLine:
          if (auto* r = At(list.line, e.EntNo); r && (inBlock || !Hidden(r->att))) Line(*r, xf);
          break;
        case kEnko:
          if (auto* r = At(list.enko, e.EntNo); r && (inBlock || !Hidden(r->att))) Arc(*r, xf);
          break;
        case kTen:
          if (auto* r = At(list.ten, e.EntNo))
            Point(*r, xf, inBlock, false, !inBlock && Hidden(r->att));
          break;
        case kMoji:
          if (auto* r = At(list.moji, e.EntNo); r && (inBlock || !Hidden(r->att))) Text(*r, xf);
          break;
        case kSunpo:
          if (auto* r = At(list.sunpo, e.EntNo); r && (inBlock || !Hidden(r->att)))
            Dimension(*r, xf, inBlock);
          break;
        case kSolid:
          if (auto* r = At(list.solid, e.EntNo); r && (inBlock || !Hidden(r->att))) Solid(*r, xf);
          break;
        case kBlock:
          if (auto* r = At(list.block, e.EntNo); r && (inBlock || !Hidden(r->att))) Insert(*r, xf);
          break;
        default:
          break;  // a dropped entry draws nothing
      }
    }
  }
};

}  // namespace

TRgb FromColorRef(int32_t c) {
  // The low byte is red, the next green, the next blue, and the top byte is dropped: 0x00FF8000
  // gives (0, 128, 255).
  const auto u = static_cast<uint32_t>(c);
  return {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>((u >> 8) & 0xFF),
          static_cast<uint8_t>((u >> 16) & 0xFF)};
}

TPaper PaperOf(int32_t nZumen) {
  // Codes 1..4 are A1..A4 and 8..14 the larger sizes, all landscape with width first; 0, 5, 6, 7
  // and any other code give A0.
  switch (nZumen) {
    case 1:
      return {"A1", 841, 594};
    case 2:
      return {"A2", 594, 420};
    case 3:
      return {"A3", 420, 297};
    case 4:
      return {"A4", 297, 210};
    case 8:
      return {"2A", 1682, 1189};
    case 9:
      return {"3A", 2378, 1682};
    case 10:
      return {"4A", 3364, 2378};
    case 11:
      return {"5A", 4756, 3364};
    case 12:
      return {"10m", 10000, 7073};
    case 13:
      return {"50m", 50000, 35366};
    case 14:
      return {"100m", 100000, 70732};
    default:
      return {"A0", 1189, 841};
  }
}

TScene BuildScene(const TJwwData& doc, const TSweepChoice& choice, size_t budget) {
  TScene s;
  const TPaper paper = PaperOf(doc.Enthd.nZumen);
  s.paperWidth = paper.width;
  s.paperHeight = paper.height;
  // With an empty colour table the background stays white.
  if (!doc.EntCol.empty()) s.background = FromColorRef(doc.EntCol[0].aPenColor);
  TBuilder(doc, choice, budget, s).Top();
  return s;
}

}  // namespace scene
