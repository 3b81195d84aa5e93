// The Windows preview's drawing, rendered without a window: the paper where the view puts
// it, the sweep's marks on exactly the removed points in their colours, texts on their base
// lines, and a zoom that keeps the point under the cursor in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "frontend/win/Preview.h"
#include "tests/drawing.h"

namespace {

using namespace testsupport;
using frontend::win::TImage;
using frontend::win::TPixel;
using frontend::win::TView;
using scene::TRgb;

constexpr int kW = 480, kH = 360;
constexpr TRgb kOrange{255, 140, 0}, kRed{220, 0, 40}, kWhite{255, 255, 255}, kDesk{232, 232, 232};

bool Near(TRgb a, TRgb b, int tolerance = 24) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Whether some pixel between radii r0 and r1 around `at` satisfies `test`.
bool AnyAround(const TImage& img, TPixel at, double r0, double r1,
               const std::function<bool(TRgb)>& test) {
  for (int y = static_cast<int>(at.y - r1) - 1; y <= at.y + r1 + 1; ++y)
    for (int x = static_cast<int>(at.x - r1) - 1; x <= at.x + r1 + 1; ++x) {
      const double d = std::hypot(x + 0.5 - at.x, y + 0.5 - at.y);
      if (d >= r0 && d <= r1 && test(img.At(x, y))) return true;
    }
  return false;
}

// A temporary point and a real one, far enough apart that their marks never meet, or on
// one spot.
scene::TScene TwoPoints(int rg1, int rg2, bool onOneSpot = false) {
  jww::TJwwData doc = NewDrawing(600);
  jww::Append(doc, Point(-20, 10, true));
  jww::Append(doc, onOneSpot ? Point(-20, 10, false) : Point(30, -15, false));
  return scene::BuildScene(doc, jww::ChoiceOfSettings(rg1, rg2));
}

// Where a removed point's ring is: a real point's outside a temporary one's.
bool RingAround(const TImage& img, TPixel at, bool temporary) {
  const double r = temporary ? 4 : 6;
  return AnyAround(img, at, r - 0.5, r + 1,
                   [&](TRgb p) { return Near(p, temporary ? kOrange : kRed); });
}

std::vector<scene::TMarker> Markers(const scene::TScene& s) {
  std::vector<scene::TMarker> m;
  for (const auto& item : s.items)
    if (const auto* p = std::get_if<scene::TMarker>(&item)) m.push_back(*p);
  return m;
}

TEST(WinPreview, FittedPaperFillsThePaneCentred) {
  const scene::TScene s = TwoPoints(1, 1);
  ASSERT_GT(s.paperWidth, 0);
  const TView v = frontend::win::FitView(s, kW, kH);
  const TImage img = frontend::win::RenderScene(s, v, kW, kH);
  ASSERT_EQ(img.width, kW);
  const TPixel tl = frontend::win::ToPane(v, {-s.paperWidth / 2, s.paperHeight / 2});
  const TPixel br = frontend::win::ToPane(v, {s.paperWidth / 2, -s.paperHeight / 2});
  // The whole paper shows, centred, and fills the pane along its tighter side but a margin.
  EXPECT_NEAR(tl.x + br.x, kW, 1);
  EXPECT_NEAR(tl.y + br.y, kH, 1);
  EXPECT_GE(tl.x, 0);
  EXPECT_GE(tl.y, 0);
  EXPECT_NEAR(std::max((br.x - tl.x) / kW, (br.y - tl.y) / kH), 0.95, 0.01);
  // Paper inside its corners, the desk outside them.
  for (const auto& [x, y, inside] :
       {std::tuple{tl.x + 3, tl.y + 3, true}, std::tuple{br.x - 3, br.y - 3, true},
        std::tuple{tl.x + 3, br.y - 3, true}, std::tuple{tl.x - 3, tl.y - 3, false},
        std::tuple{br.x + 3, br.y + 3, false}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_TRUE(Near(img.At(static_cast<int>(x), static_cast<int>(y)), inside ? kWhite : kDesk, 2));
  }
}

TEST(WinPreview, MarksTheRemovedPointsInTheirColoursAndNothingElse) {
  struct TCase {
    int rg1, rg2;
    bool temporaryRemoved, realRemoved;
    bool onOneSpot = false;
  };
  for (const TCase c : {TCase{1, 1, true, true}, TCase{0, 1, true, false},
                        TCase{1, 0, false, false}, TCase{-1, 0, false, false},
                        TCase{1, 1, true, true, true}, TCase{0, 1, true, false, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "rg1 " << c.rg1 << " rg2 " << c.rg2 << (c.onOneSpot ? " on one spot" : ""));
    const scene::TScene s = TwoPoints(c.rg1, c.rg2, c.onOneSpot);
    // Zoomed in, so that the marks are small beside the distance between the points.
    const TView v =
        frontend::win::ZoomAt(frontend::win::FitView(s, kW, kH), {kW / 2.0, kH / 2.0}, 4);
    const TImage img = frontend::win::RenderScene(s, v, kW, kH);
    const auto marks = Markers(s);
    ASSERT_EQ(marks.size(), 2u);
    for (const auto& m : marks) {
      SCOPED_TRACE(m.temporary ? "temporary" : "real");
      const TPixel at = frontend::win::ToPane(v, m.at);
      ASSERT_TRUE(at.x > 10 && at.x < kW - 10 && at.y > 10 && at.y < kH - 10);
      const bool removed = m.temporary ? c.temporaryRemoved : c.realRemoved;
      // The ring of a removed point, in its own colour and not the other one's; points on one
      // spot show both rings.
      EXPECT_EQ(RingAround(img, at, m.temporary), removed);
      if (!c.onOneSpot) {
        const TRgb other = m.temporary ? kRed : kOrange;
        EXPECT_FALSE(AnyAround(img, at, 0, 9, [&](TRgb p) { return Near(p, other); }));
      }
      // A kept point is drawn as itself: ink at its place, white where a ring would be.
      if (!removed && !c.onOneSpot) {
        EXPECT_TRUE(AnyAround(img, at, 0, 1.5, [](TRgb p) { return !Near(p, kWhite, 8); }));
        EXPECT_FALSE(AnyAround(img, at, 5.5, 7, [](TRgb p) { return !Near(p, kWhite, 8); }));
      }
    }
  }
}

TEST(WinPreview, ZoomKeepsThePointUnderTheCursor) {
  const scene::TScene s = TwoPoints(1, 1);
  const TView fitted = frontend::win::FitView(s, kW, kH);
  const auto marks = Markers(s);
  const scene::TPt fixed = marks[1].at, other = marks[0].at;
  const TPixel cursor = frontend::win::ToPane(fitted, fixed);
  for (double factor : {1.25, 3.0, 0.5}) {
    SCOPED_TRACE(factor);
    const TView v = frontend::win::ZoomAt(fitted, cursor, factor);
    EXPECT_NEAR(v.scale, fitted.scale * factor, 1e-9);
    const TPixel now = frontend::win::ToPane(v, fixed);
    EXPECT_NEAR(now.x, cursor.x, 1e-6);
    EXPECT_NEAR(now.y, cursor.y, 1e-6);
    // The picture agrees: the real point's ring stays under the cursor, the other moves
    // away from it by the factor.
    const TImage img = frontend::win::RenderScene(s, v, kW, kH);
    EXPECT_TRUE(RingAround(img, cursor, false));
    const TPixel was = frontend::win::ToPane(fitted, other),
                 moved = frontend::win::ToPane(v, other);
    EXPECT_NEAR(std::hypot(moved.x - cursor.x, moved.y - cursor.y),
                factor * std::hypot(was.x - cursor.x, was.y - cursor.y), 1e-6);
    if (moved.x > 8 && moved.x < kW - 8 && moved.y > 8 && moved.y < kH - 8) {
      EXPECT_TRUE(RingAround(img, moved, true));
    }
  }
}

// At the deepest zoom a line and a fill that reach far beyond the pane still cross it where
// they should (they are cut to the pane before GDI+ sees them).
TEST(WinPreview, DeepZoomStillShowsWhatCrossesThePane) {
  scene::TScene s;
  s.paperWidth = 420, s.paperHeight = 297;
  constexpr TRgb kBlue{0, 0, 255};
  scene::TPolyline line;
  line.pts = {{-200, 0}, {200, 0}};
  line.stroke.color = kRed, line.stroke.width = 0.0001;
  scene::TFill fill;
  fill.pts = {{-100, -100}, {100, -100}, {100, -0.005}, {-100, -0.005}};
  fill.color = kBlue;
  s.items.emplace_back(line);
  s.items.emplace_back(fill);
  const TView v{1e4, kW / 2.0, kH / 2.0};
  const TImage img = frontend::win::RenderScene(s, v, kW, kH);
  auto redAt = [&](int x) {
    return Near(img.At(x, kH / 2), kRed, 60) || Near(img.At(x, kH / 2 - 1), kRed, 60);
  };
  EXPECT_TRUE(redAt(5));
  EXPECT_TRUE(redAt(kW / 2));
  EXPECT_TRUE(redAt(kW - 5));
  EXPECT_TRUE(Near(img.At(kW / 2, kH / 2 + 25), kWhite, 2));
  EXPECT_TRUE(Near(img.At(5, kH - 5), kBlue, 2));
  EXPECT_TRUE(Near(img.At(kW - 5, kH / 2 + 60), kBlue, 2));
}

// Texts stand on their base line and turn with their angle; Japanese texts draw too.
TEST(WinPreview, TextsRunFromTheirStartAlongTheirAngle) {
  struct TCase {
    std::string text;
    double angle;
    int ahead;     // the quadrant of the start the text fills: 0 above right, 1 above left
    bool descent;  // glyphs that reach below the base line
  };
  for (const TCase& c : {TCase{"HHHH", 0, 0, false}, TCase{"日本語の文字", 0, 0, true},
                         TCase{"HHHH", 90, 1, false}}) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.angle));
    jww::TJwwData doc = NewDrawing(600);
    jww::TEntJwwMoji m = Text(c.text, 0, 0);
    m.degKakudo = c.angle;
    m.end_x = m.end_y = 0;  // no stated length: the text's own
    jww::Append(doc, m);
    const scene::TScene s = scene::BuildScene(doc, {});
    const TView v =
        frontend::win::ZoomAt(frontend::win::FitView(s, kW, kH), {kW / 2.0, kH / 2.0}, 8);
    const TImage img = frontend::win::RenderScene(s, v, kW, kH);
    const TPixel at = frontend::win::ToPane(v, {0, 0});
    // Ink in the four quadrants around the start, leaving out the rows and columns through it.
    int ink[4] = {};  // above right, above left, below left, below right
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (std::abs(x + 0.5 - at.x) < 3 || std::abs(y + 0.5 - at.y) < 3) continue;
        if (Near(img.At(x, y), kWhite, 40)) continue;
        const bool above = y<at.y, right = x> at.x;
        ++ink[above ? (right ? 0 : 1) : (right ? 3 : 2)];
      }
    SCOPED_TRACE(testing::Message() << ink[0] << " " << ink[1] << " " << ink[2] << " " << ink[3]);
    EXPECT_GT(ink[c.ahead], 200);
    for (int q = 0; q < 4; ++q) {
      if (q == c.ahead || (c.descent && q == 3)) continue;
      EXPECT_LT(ink[q], 20) << "quadrant " << q;
    }
  }
}

// Every real drawing: its paper in view and a ring of the right colour at each removed point
// that stands clear of the others.
TEST(WinPreview, RealDrawingsShowEachRemovedPoint) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  constexpr int w = 800, h = 600;
  size_t checked = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    jww::TJwwData doc;
    ASSERT_TRUE(doc.FileIn(f)) << doc.FailureText();
    const scene::TScene s =
        scene::BuildScene(doc, {jww::TSweepPoints::All, jww::TSweepScope::Whole});
    const TView v = frontend::win::FitView(s, w, h);
    const TImage img = frontend::win::RenderScene(s, v, w, h);
    ASSERT_EQ(img.width, w);
    EXPECT_TRUE(Near(img.At(2, 2), kDesk, 2) || Near(img.At(w - 3, h - 3), kDesk, 2));
    std::vector<std::pair<TPixel, bool>> rings;
    for (const auto& m : Markers(s))
      if (m.removed) rings.emplace_back(frontend::win::ToPane(v, m.at), m.temporary);
    for (const auto& [at, temporary] : rings) {
      // Rings on one spot show both; rings that merely overlap may hide each other.
      const bool alone = std::none_of(rings.begin(), rings.end(), [&](const auto& o) {
        const double d = std::hypot(o.first.x - at.x, o.first.y - at.y);
        return d > 0.2 && d < 16;
      });
      if (!alone || at.x < 8 || at.y < 8 || at.x > w - 8 || at.y > h - 8) continue;
      EXPECT_TRUE(RingAround(img, at, temporary)) << at.x << "," << at.y;
      ++checked;
    }
  }
  std::printf("checked %zu rings\n", checked);
}

}  // namespace
