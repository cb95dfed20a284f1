#include "gui/common/MenueButton.h"

#include <QVariant>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

MenueButton::MenueButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

namespace {

struct Stueck {
  QString text;
  bool leerDanach = false;  // a blank follows (not a hyphen's break)
};

// Lines break at blanks and after hyphens.
QList<Stueck> stuecke(const QString& text) {
  QList<Stueck> s;
  for (const QString& wort : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < wort.size(); ++i)
      if (wort[i] == QLatin1Char('-') && i + 1 < wort.size()) {
        s.append({wort.mid(anfang, i + 1 - anfang), false});
        anfang = i + 1;
      }
    s.append({wort.mid(anfang), true});
  }
  return s;
}

QStringList zeilen(const QList<Stueck>& teile, const QFontMetrics& m, int breite) {
  QStringList z;
  QString zeile;
  bool leer = false;
  for (const Stueck& t : teile) {
    const QString laenger = zeile.isEmpty() ? t.text : zeile + (leer ? QStringLiteral(" ") : QString()) + t.text;
    if (!zeile.isEmpty() && m.horizontalAdvance(laenger) > breite) {
      z << zeile;
      zeile = t.text;
    } else {
      zeile = laenger;
    }
    leer = t.leerDanach;
  }
  if (!zeile.isEmpty()) z << zeile;
  return z;
}

}  // namespace

namespace {

// The command panel of a tab the button stands on (else its parent): its buttons share one size.
QWidget* seite(const QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (p->property("rolle").toString() == QLatin1String("befehlspanel")) return p;
  return w->parentWidget();
}

}  // namespace

int MenueButton::eigeneSchrift(QStringList* zeilenAus) const {
  const QList<Stueck> teile = stuecke(text().simplified());
  const QRect feld = rect().adjusted(4, 2, -4, -2);
  // Whole pixel sizes, measured on this widget: fractional sizes are rounded when drawn.
  QFont schrift = font();
  schrift.setPixelSize(QFontInfo(schrift).pixelSize());
  for (;;) {
    const QFontMetrics m(schrift, this);
    const QStringList z = zeilen(teile, m, feld.width());
    const bool breitGenug =
        std::all_of(z.cbegin(), z.cend(), [&](const QString& l) { return m.horizontalAdvance(l) <= feld.width(); });
    if ((breitGenug && z.size() * m.lineSpacing() <= feld.height()) || schrift.pixelSize() <= 8) {
      if (zeilenAus) *zeilenAus = z;
      return schrift.pixelSize();
    }
    schrift.setPixelSize(schrift.pixelSize() - 1);
  }
}

int MenueButton::schriftPixel() const {
  // the smallest size a caption of the page needs, so that neighbours never differ
  int groesse = eigeneSchrift();
  if (QWidget* s = seite(this))
    for (const MenueButton* b : s->findChildren<MenueButton*>())
      if (b != this && b->isVisibleTo(s) && b->font() == font()) groesse = std::min(groesse, b->eigeneSchrift());
  return groesse;
}

void MenueButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Runs of blanks in some captions only served an older layout's wrapping; they are kept
  // in text() but drawn as single blanks.
  const QList<Stueck> teile = stuecke(opt.text.simplified());
  // The style draws frame and background (style sheet states included); the caption is
  // drawn here because styles never wrap button text.
  opt.text.clear();
  p.drawControl(QStyle::CE_PushButton, opt);
  const QRect feld = rect().adjusted(4, 2, -4, -2);
  // Broken into lines by hand, so what is measured is what is drawn; a caption that does
  // not fit shrinks instead of running into its neighbour, and its neighbours with it.
  QFont schrift = font();
  schrift.setPixelSize(schriftPixel());
  const QStringList z = zeilen(teile, QFontMetrics(schrift, this), feld.width());
  p.setFont(schrift);
  p.setClipping(false);  // the style sheet's padding clip would cut what was measured to fit
  const int zeilenhoehe = QFontMetrics(schrift, this).lineSpacing();
  int y = feld.center().y() - int(z.size()) * zeilenhoehe / 2;
  for (const QString& l : z) {
    p.drawItemText(QRect(feld.left(), y, feld.width(), zeilenhoehe), Qt::AlignCenter, opt.palette, isEnabled(), l,
                   QPalette::ButtonText);
    y += zeilenhoehe;
  }
}
