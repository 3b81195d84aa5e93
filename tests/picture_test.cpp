// The picture every preview draws: what reaches the canvas, in which order, where, and in
// which colour; the view's arithmetic; loading a drawing for viewing.
#include <gtest/gtest.h>

#include "scene/Picture.h"
#include "tests/drawing.h"

namespace {

using namespace scene;

// What a painter would be asked to draw, one entry per primitive.
struct TCall {
  std::string what, role;
  std::vector<TPixel> pts;
  double size = 0;  // a circle's radius, a text's size, a line's width
  TRgb color;
  std::string text;
};

class TRecorder : public TCanvas {
 public:
  std::vector<TCall> calls;
  void Polyline(const std::vector<TPixel>& pts, bool, const TLine& l,
                std::string_view role) override {
    calls.push_back({"line", std::string(role), pts, l.width, l.color, ""});
  }
  void Polygon(const std::vector<TPixel>& pts, TRgb fill, std::string_view role) override {
    calls.push_back({"fill", std::string(role), pts, 0, fill, ""});
  }
  void Circle(TPixel at, double r, const TDisc& d, std::string_view role) override {
    calls.push_back({"circle", std::string(role), {at}, r, d.ringWidth > 0 ? d.ring : d.fill, ""});
  }
  void Text(const TText& t, std::string_view role) override {
    calls.push_back({"text", std::string(role), {t.at}, t.size, t.color, t.text});
  }
  void Clip(TPixel a, TPixel b) override { calls.push_back({"clip", "", {a, b}, 0, {}, ""}); }
  std::vector<TCall> Role(const std::string& prefix) const {
    std::vector<TCall> out;
    for (const auto& c : calls)
      if (c.role.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

TMarker Mark(double x, double y, bool temporary, bool removed) {
  TMarker m;
  m.at = {x, y};
  m.temporary = temporary;
  m.removed = removed;
  m.color = {0, 0, 255};
  return m;
}

TScene A4() {
  TScene s;
  s.paperWidth = 297;
  s.paperHeight = 210;
  return s;
}

TEST(Picture, RemovedPointsAreRingedOverAllRealFirstAndKeptOnesKeepTheirShape) {
  TScene s = A4();
  // A removed temporary point before a removed real one on the same spot, and a kept one of
  // each kind.
  s.items = {Mark(0, 0, true, true), Mark(0, 0, false, true), Mark(10, 0, true, false),
             Mark(20, 0, false, false)};
  for (const bool pane : {false, true}) {
    SCOPED_TRACE(pane ? "pane" : "page");
    TRecorder r;
    if (pane)
      PaintPane(s, FitView(s, 400, 300), 400, 300, 1, r);
    else
      PaintPage(s, "t", "x", r);
    const auto rings = r.Role("removed");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].role, "removed real");
    EXPECT_EQ(rings[0].color, kRemovedRealColor);
    EXPECT_EQ(rings[1].role, "removed temporary");
    EXPECT_EQ(rings[1].color, kRemovedTemporaryColor);
    EXPECT_GT(rings[0].size, rings[1].size);
    // The rings come after everything of the drawing.
    size_t lastPoint = 0, firstRing = r.calls.size();
    for (size_t k = 0; k < r.calls.size(); ++k) {
      if (r.calls[k].role.rfind("point", 0) == 0) lastPoint = k;
      if (r.calls[k].role.rfind("removed", 0) == 0) firstRing = std::min(firstRing, k);
    }
    EXPECT_LT(lastPoint, firstRing);
    const auto cross = r.Role("point temporary");
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_EQ(cross[0].pts[0].y, cross[0].pts[1].y);  // one arm across, one up
    EXPECT_EQ(cross[1].pts[0].x, cross[1].pts[1].x);
    const auto disc = r.Role("point real");
    ASSERT_EQ(disc.size(), 1u);
    EXPECT_EQ(disc[0].color, (TRgb{0, 0, 255}));
  }
}

TEST(Picture, PageKeyCountsAndNotesSayTheSame) {
  TScene s = A4();
  s.items = {Mark(0, 0, true, true), Mark(1, 0, true, true), Mark(2, 0, false, true),
             Mark(3, 0, false, false)};
  s.removedTemporary = 2, s.removedReal = 1, s.keptReal = 1;
  s.truncated = true;
  TRecorder r;
  PaintPage(s, "plan.jww\x01",
            SettingsText({jww::TSweepPoints::Temporary, jww::TSweepScope::Whole}), r);
  std::vector<std::string> texts;
  for (const auto& c : r.calls)
    if (c.what == "text") texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "plan.jww", "removed temporary points: 2", "removed real points: 1",
                       "kept: 1 points (sweep --points temporary --scope all) (drawing cut "
                       "short: too many block placements)"}));
  const auto key = r.Role("key");
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0].color, kRemovedTemporaryColor);
  EXPECT_EQ(key[1].color, kRemovedRealColor);

  const TNote note = SourceNote(s);
  ASSERT_EQ(note.size(), 2u);
  EXPECT_EQ(note[0][0].text, "削除される点: 仮点 2、実点 1 ／ 残る点: 1");
  EXPECT_EQ(note[1][0].color, kRemovedTemporaryColor);
  EXPECT_EQ(note[1][2].color, kRemovedRealColor);
  EXPECT_EQ(note[1].back().text, "　（ブロックの配置が多すぎるため途中まで）");
}

TEST(Picture, TextsWithoutLettersOrOutOfAPanesReachDrawNothing) {
  struct {
    const char* name;
    std::string text;
    double sizeY;
    TPt at;
    bool onPage, onPane;
  } cases[] = {
      {"ordinary", "abc", 3, {0, 0}, true, true},
      {"empty", "", 3, {0, 0}, false, false},
      {"no height", "abc", 0, {0, 0}, false, false},
      {"under a pixel on the pane", "abc", 0.01, {0, 0}, true, false},
      {"far beside the pane", "abc", 3, {5000, 0}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScene s = A4();
    TLabel t;
    t.text = c.text;
    t.sizeY = c.sizeY;
    t.at = c.at;
    s.items = {t};
    TRecorder page, pane;
    PaintPage(s, "title", "", page);
    PaintPane(s, FitView(s, 400, 300), 400, 300, 1, pane);
    auto labels = [&](const TRecorder& r) {
      int n = 0;
      for (const auto& k : r.calls) n += k.what == "text" && k.text == c.text;
      return n;
    };
    EXPECT_EQ(labels(page), c.onPage ? 1 : 0);
    EXPECT_EQ(labels(pane), c.onPane ? 1 : 0);
  }
}

TEST(Picture, APaneCutsWhatReachesFarOutAndLeavesOutWhatLiesBeside) {
  TScene s = A4();
  TPolyline across;  // far wider than any pane at this zoom
  across.pts = {{-1e6, 0}, {1e6, 0}};
  TPolyline beside;
  beside.pts = {{1e6, 0}, {1e6 + 1, 1}};
  s.items = {across, beside};
  TRecorder r;
  const TView v = ZoomAt(FitView(s, 400, 300), {200, 150}, 100);
  PaintPane(s, v, 400, 300, 1, r);
  std::vector<TCall> drawn;
  for (const auto& c : r.calls)
    if (c.what == "line" && c.role.empty()) drawn.push_back(c);
  ASSERT_EQ(drawn.size(), 1u);
  for (const auto& p : drawn[0].pts) EXPECT_LE(std::abs(p.x - 200), 200 + 50 + 2000);
  EXPECT_EQ(r.calls.front().what, "clip");
}

TEST(PictureView, FitsCentresZoomsAboutAPointAndPans) {
  const TScene s = A4();
  const TView fit = FitView(s, 400, 300);
  const TPixel c = ToDevice(fit, {0, 0});
  EXPECT_DOUBLE_EQ(c.x, 200);
  EXPECT_DOUBLE_EQ(c.y, 150);
  EXPECT_NEAR(ToDevice(fit, {297 / 2.0, 0}).x - c.x, 0.95 * 200, 1e-9);
  const TPt fixed{30, 40};
  const TPixel at = ToDevice(fit, fixed);
  for (double factor : {0.5, 3.0, 1e9}) {
    const TView z = ZoomAt(fit, at, factor);
    EXPECT_NEAR(ToDevice(z, fixed).x, at.x, 1e-6);
    EXPECT_NEAR(ToDevice(z, fixed).y, at.y, 1e-6);
    EXPECT_LE(z.scale, 1e4);
  }
  const TPixel moved = ToDevice(Pan(fit, 5, -7), fixed);
  EXPECT_DOUBLE_EQ(moved.x, at.x + 5);
  EXPECT_DOUBLE_EQ(moved.y, at.y - 7);
}

TEST(PictureLoad, GivesTheSceneOrSaysWhyNot) {
  testsupport::ScratchDir dir;
  jww::TJwwData doc = testsupport::NewDrawing(600);
  jww::Append(doc, testsupport::Point(0, 0, true));
  testsupport::Save(doc, dir / "a.jww", 600);
  const TViewLoad ok =
      LoadForView(dir / "a.jww", {jww::TSweepPoints::Temporary, jww::TSweepScope::Whole});
  ASSERT_TRUE(ok.scene);
  EXPECT_EQ(ok.scene->removedTemporary, 1);
  testsupport::WriteFile(dir / "bad.jww", "not a drawing");
  for (const auto& path : {dir / "bad.jww", dir / "none.jww", std::filesystem::path()}) {
    const TViewLoad bad = LoadForView(path, {});
    EXPECT_FALSE(bad.scene);
    EXPECT_TRUE(bad.failure) << path;
  }
}

}  // namespace
