// SPDX-License-Identifier: Apache-2.0
// Draws the program's pictures (window and desktop icon, tool button, tree
// and header pictures) into PNG files, and the desktop icon into an SVG file
// too. The files are committed in src/ui/images; a build with the tests makes
// this tool (build/tools/sorvane_draw_images), run only to change them:
//   QT_QPA_PLATFORM=offscreen build/tools/sorvane_draw_images src/ui/images
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <functional>
#include <initializer_list>
#include <iostream>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Turns a drawing into a square picture of Size pixels with a transparent background. Pens scale
// with the rest: at 48 the factor is 2 and a pen of width 1 paints 2 pixels, at 16 it is 0.67. The
// fill is needed because a new QImage holds undefined pixels.
QImage Render(int Size, const Drawing& Draw) {
  QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Size / 24.0, Size / 24.0);  // every picture is drawn on a 24 x 24 grid
  Draw(p);
  return image;
}

// A light outline around the picture, so that it stands out on the dark
// caption colour of the panel headers.
QImage WithHalo(const QImage& Source) {
  // Paints a white copy of the picture eight times, moved by one pixel in each direction, and the
  // picture itself over them. The size stays the same, so a drawing needs a free pixel at each
  // edge for its outline to show whole.
  QImage halo(Source.size(), QImage::Format_ARGB32_Premultiplied);
  halo.fill(Qt::transparent);
  QPainter p(&halo);
  QImage white = Source;
  QPainter w(&white);
  // SourceIn keeps the shape: the white takes on the alpha of the picture, and transparent pixels
  // stay transparent.
  w.setCompositionMode(QPainter::CompositionMode_SourceIn);
  w.fillRect(white.rect(), QColor(255, 255, 255, 200));
  // Painting on white has to be finished before it serves as the source of the next painter.
  w.end();
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      // Where copies overlap they add up: one layer of alpha 200 covers 78 percent, two cover
      // about 95.
      if (dx != 0 || dy != 0) p.drawImage(dx, dy, white);
    }
  }
  // Last, so that the white stays visible only outside the picture or through its translucent
  // pixels.
  p.drawImage(0, 0, Source);
  return halo;
}

// The closed outline through Points.
QPainterPath Outline(std::initializer_list<QPointF> Points) {
  // addPolygon leaves the outline open; closeSubpath adds the edge back to the first point, so
  // callers do not repeat it.
  QPainterPath path;
  path.addPolygon(QPolygonF(Points));
  path.closeSubpath();
  return path;
}

// Painted from back to front. The sheet reaches down to y 13.5 and the lid starts at 11.5, so the
// lid hides its lower end and the sheet seems to stick out.
void Folder(QPainter& p) {
  const QPainterPath back = Outline({{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}});
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(235, 190, 70));
  p.drawPath(back);
  // a sheet sticking out of the folder
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(90, 110, 150), 1));
  p.drawRect(QRectF(6.5, 4.5, 11, 9));
  p.setPen(QPen(QColor(70, 120, 200), 1));
  p.drawLine(QPointF(8.5, 7), QPointF(15.5, 7));
  p.drawLine(QPointF(8.5, 9.5), QPointF(14, 9.5));
  QLinearGradient front(0, 11, 0, 22);
  front.setColorAt(0, QColor(255, 220, 110));
  front.setColorAt(1, QColor(230, 175, 50));
  const QPainterPath lid = Outline({{1.5, 11.5}, {22.5, 11.5}, {21, 20.5}, {2.5, 20.5}});
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(front);
  p.drawPath(lid);
}

void Cylinder(QPainter& p) {
  const QColor edge(40, 70, 120);
  // Runs across the body from x 4 to 20, so the lightest spot at 0.45 lies at 4 + 16 * 0.45 =
  // 11.2, a little left of the middle.
  QLinearGradient body(4, 0, 20, 0);
  body.setColorAt(0, QColor(90, 140, 210));
  body.setColorAt(0.45, QColor(170, 205, 245));
  body.setColorAt(1, QColor(60, 105, 175));
  QPainterPath shape;
  shape.moveTo(4, 5);
  shape.lineTo(4, 19);
  // Angles are in degrees and run counterclockwise. The arc starts at the left end (4, 19), where
  // the line before it stopped, passes the bottom and ends at (20, 19).
  shape.arcTo(QRectF(4, 16, 16, 6), 180, 180);
  shape.lineTo(20, 5);
  shape.closeSubpath();
  p.setPen(QPen(edge, 1));
  p.setBrush(body);
  p.drawPath(shape);
  p.setBrush(QColor(200, 225, 250));
  // Covers the straight upper edge of the body at y 5, so it has to come after it.
  p.drawEllipse(QRectF(4, 2, 16, 6));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, unlike arcTo above, hence the factor 16.
  p.drawArc(QRectF(4, 8, 16, 6), 180 * 16, 180 * 16);
  p.drawArc(QRectF(4, 12, 16, 6), 180 * 16, 180 * 16);
}

void Table(QPainter& p) {
  // The halves are on purpose: a pen of width 1 along x 2.5 covers exactly 2 to 3, one full pixel
  // at size 24.
  const QRectF frame(2.5, 4.5, 19, 15);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(frame);
  p.setBrush(QColor(60, 110, 190));
  p.drawRect(QRectF(2.5, 4.5, 19, 4));
  p.setPen(QPen(QColor(120, 140, 170), 1));
  for (double y : {12.5, 16.0}) p.drawLine(QPointF(2.5, y), QPointF(21.5, y));
  for (double x : {8.5, 15.0}) p.drawLine(QPointF(x, 8.5), QPointF(x, 19.5));
  p.setPen(QPen(QColor(30, 60, 110), 1));
  p.setBrush(Qt::NoBrush);
  // The frame is drawn last, over the ends of the grid lines and the edge of the coloured head
  // row.
  p.drawRect(frame);
}

// The base of Formats and Source. It leaves its own pen and brush set, so both choose theirs
// before drawing on it.
void Sheet(QPainter& p) {
  const QPainterPath page = Outline({{5.5, 2.5}, {15, 2.5}, {19.5, 7}, {19.5, 21.5}, {5.5, 21.5}});
  p.setPen(QPen(QColor(90, 100, 120), 1));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(220, 225, 235));
  const QPainterPath fold = Outline({{15, 2.5}, {15, 7}, {19.5, 7}});
  p.drawPath(fold);
}

void Formats(QPainter& p) {
  Sheet(p);
  for (int row = 0; row < 3; ++row) {
    // The rows lie at y 9, 13 and 17. In the last one the box spans 15.5 to 18.5 and its tick
    // rises to 14.8, past the box. The middle row stays without a tick.
    const double y = 9 + row * 4;
    // Set again in every round, as the tick and the line of the row before have changed the pen.
    p.setPen(QPen(QColor(90, 100, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, y - 1.5, 3, 3));
    if (row != 1) {
      p.setPen(QPen(QColor(20, 150, 60), 1.6));
      p.drawLine(QPointF(7.6, y), QPointF(8.8, y + 1.3));
      p.drawLine(QPointF(8.8, y + 1.3), QPointF(11.2, y - 2.2));
    }
    p.setPen(QPen(QColor(70, 120, 200), 1));
    p.drawLine(QPointF(12.5, y), QPointF(17.5, y));
  }
}

void Source(QPainter& p) {
  Sheet(p);
  // The three arrays run in parallel, one entry per row, and must keep five entries each. Row 1
  // starts at 7.5 + 2 = 9.5 and ends at 18.5, at y 7.5 + 2.8 = 10.3. AppIconSvg repeats these
  // results as fixed numbers, so a change here has to be made there too.
  const QColor colours[] = {QColor(160, 40, 160), QColor(40, 110, 200), QColor(30, 140, 70),
                            QColor(40, 110, 200), QColor(200, 90, 30)};
  const double lengths[] = {7, 9, 6, 8, 5};
  const double indents[] = {0, 2, 2, 2, 0};
  for (int row = 0; row < 5; ++row) {
    const double y = 7.5 + row * 2.8;
    p.setPen(QPen(colours[row], 1.3));
    p.drawLine(QPointF(7.5 + indents[row], y), QPointF(7.5 + indents[row] + lengths[row], y));
  }
}

void Exit(QPainter& p) {
  // a door frame, the door standing open, and an arrow leaving it
  p.setPen(QPen(QColor(80, 50, 20), 1));
  p.setBrush(QColor(60, 60, 70));
  p.drawRect(QRectF(3.5, 2.5, 11, 19));
  // The left edge stands at the frame while the right one sits lower, from y 5 to 23, which makes
  // the door seem to open towards the viewer.
  const QPainterPath door = Outline({{3.5, 2.5}, {10.5, 5}, {10.5, 23}, {3.5, 21.5}});
  QLinearGradient wood(3, 0, 11, 0);
  wood.setColorAt(0, QColor(200, 130, 60));
  wood.setColorAt(1, QColor(150, 90, 35));
  p.setBrush(wood);
  p.drawPath(door);
  p.setBrush(QColor(250, 220, 120));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(8.3, 12.5, 1.6, 1.6));
  const QPainterPath arrow =
      Outline({{12, 10.5}, {17, 10.5}, {17, 7}, {22.5, 12.5}, {17, 18}, {17, 14.5}, {12, 14.5}});
  p.setPen(QPen(QColor(20, 100, 40), 1));
  p.setBrush(QColor(60, 190, 90));
  p.drawPath(arrow);
}

void AppIcon(QPainter& p) {
  // Each half gets its own save and restore; otherwise the second translate and scale would act on
  // top of the first. A point is scaled first and then moved: the cylinder's corner (4, 2) lands
  // at (1.2, 2.6). The sheet comes second and covers part of the cylinder.
  p.save();
  p.translate(-2, 1);
  p.scale(0.8, 0.8);
  Cylinder(p);
  p.restore();
  p.save();
  p.translate(8, 6);
  p.scale(0.7, 0.7);
  Source(p);
  p.restore();
}

// AppIcon again, as SVG on the same 24 x 24 grid, for the scalable icon of the
// desktop's icon theme. Qt's pens have square caps and bevel joins.
const char* const AppIconSvg = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 24 24">
  <defs>
    <linearGradient id="body" gradientUnits="userSpaceOnUse" x1="4" y1="0" x2="20" y2="0">
      <stop offset="0" stop-color="#5a8cd2"/>
      <stop offset="0.45" stop-color="#aacdf5"/>
      <stop offset="1" stop-color="#3c69af"/>
    </linearGradient>
  </defs>
  <g transform="translate(-2 1) scale(0.8)" stroke="#284678" stroke-width="1"
     stroke-linecap="square" stroke-linejoin="bevel">
    <path d="M4 5 L4 19 A8 3 0 0 0 20 19 L20 5 Z" fill="url(#body)"/>
    <ellipse cx="12" cy="5" rx="8" ry="3" fill="#c8e1fa"/>
    <path d="M4 11 A8 3 0 0 0 20 11 M4 15 A8 3 0 0 0 20 15" fill="none"/>
  </g>
  <g transform="translate(8 6) scale(0.7)" stroke-linecap="square" stroke-linejoin="bevel">
    <g stroke="#5a6478" stroke-width="1">
      <path d="M5.5 2.5 L15 2.5 L19.5 7 L19.5 21.5 L5.5 21.5 Z" fill="#ffffff"/>
      <path d="M15 2.5 L15 7 L19.5 7 Z" fill="#dce1eb"/>
    </g>
    <g stroke-width="1.3" fill="none">
      <path d="M7.5 7.5 L14.5 7.5" stroke="#a028a0"/>
      <path d="M9.5 10.3 L18.5 10.3" stroke="#286ec8"/>
      <path d="M9.5 13.1 L15.5 13.1" stroke="#1e8c46"/>
      <path d="M9.5 15.9 L17.5 15.9" stroke="#286ec8"/>
      <path d="M7.5 18.7 L12.5 18.7" stroke="#c85a1e"/>
    </g>
  </g>
</svg>
)svg";

bool SaveText(const char* Text, const QString& Path) {
  QFile file(Path);
  // The write is tried only if the file opened. Its result is the number of bytes taken, or -1, so
  // a short write counts as a failure too.
  if (!file.open(QIODevice::WriteOnly) || file.write(Text) != static_cast<qint64>(qstrlen(Text))) {
    std::cerr << "cannot write " << Path.toStdString() << '\n';
    return false;
  }
  return true;
}

bool Save(const QImage& Image, const QString& Path) {
  if (!Image.save(Path, "PNG")) {
    std::cerr << "cannot write " << Path.toStdString() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Made before the arguments are counted, because it takes Qt's own options such as -platform out
  // of argc and argv.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: draw_images OUTPUT_FOLDER\n";
    return 2;
  }
  // The folder has to exist already, since saving does not create it.
  const QString dir = QString::fromLocal8Bit(argv[1]) + '/';
  // Name goes into the file names, so "0" gives tree0.png and header0.png.
  const struct {
    const char* Name;
    Drawing Draw;
  } panels[] = {{"0", Folder}, {"1", Cylinder}, {"2", Table}, {"3", Formats}, {"5", Source}};
  bool ok = true;
  for (const auto& panel : panels) {
    const QImage image = Render(24, panel.Draw);
    // Save stands left of && so that it runs even after an earlier failure; one bad file does not
    // stop the others, and the exit code still becomes 1.
    ok = Save(image, dir + "tree" + panel.Name + ".png") && ok;
    ok = Save(WithHalo(image), dir + "header" + panel.Name + ".png") && ok;
  }
  ok = Save(Render(20, Exit), dir + "exit.png") && ok;
  // 16, 32 and 48 are the window icon; every size is installed as the
  // program's icon in the desktop's icon theme.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // Every size is drawn anew and not scaled from a larger picture. At 16 the cylinder's outline
    // is 16 / 24 * 0.8 = 0.53 pixels wide.
    ok = Save(Render(size, AppIcon), dir + "sorvane" + QString::number(size) + ".png") && ok;
  }
  ok = SaveText(AppIconSvg, dir + "sorvane.svg") && ok;
  return ok ? 0 : 1;
}
