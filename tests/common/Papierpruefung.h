#pragma once
// Checks of laid-out pages that the eye misses: cut figures, texts cut without "…",
// bands running over the page footer or off the page, pages that hold only a heading or
// only a total.
#include "report/Seiten.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace zv::test {

// Every cut the layout recorded that loses a figure, or a text cut without "…".
inline QStringList schnittFehler(const bericht::Seitenliste& l) {
  QStringList f;
  for (const bericht::Beschnitt& b : l.beschnitte) {
    const QString wo = QStringLiteral("Seite %1: „%2“ als „%3“").arg(b.seite + 1).arg(b.voll, b.gezeigt);
    if (b.zahl) f << QStringLiteral("Zahl abgeschnitten, ") + wo;
    else if (!b.gezeigt.endsWith(QChar(0x2026))) f << QStringLiteral("Text ohne „…“ gekürzt, ") + wo;
  }
  f.removeDuplicates();
  return f;
}

inline bool inhaltsband(bericht::BandArt a) {
  return a != bericht::BandArt::Seitenkopf && a != bericht::BandArt::Seitenfuss && a != bericht::BandArt::Spaltenkopf;
}

// Primitives of the page's content that reach into the page footer or beyond the page.
inline QStringList ueberFuss(const bericht::Seitenliste& l) {
  QStringList f;
  for (size_t i = 0; i < l.seiten.size(); ++i) {
    const bericht::Seite& s = l.seiten[i];
    int fuss = l.seitenHoehe(i);
    for (const bericht::Primitiv& p : s.prims)
      if (p.band == bericht::BandArt::Seitenfuss) fuss = std::min(fuss, p.y);
    for (const bericht::Primitiv& p : s.prims) {
      if (p.x < 0 || p.x + p.b > l.seitenBreite(i) || p.y + p.h > l.seitenHoehe(i))
        f << QStringLiteral("Seite %1: außerhalb der Seite bei y=%2 mm: „%3“").arg(i + 1).arg(p.y / 100.0).arg(s.text(p));
      else if (inhaltsband(p.band) && p.y + p.h > fuss)
        f << QStringLiteral("Seite %1: über der Fußzeile (%2 > %3 mm): „%4“")
                 .arg(i + 1)
                 .arg((p.y + p.h) / 100.0)
                 .arg(fuss / 100.0)
                 .arg(s.text(p));
    }
  }
  return f;
}

// Pages whose content is only a heading (a group header whose rows start on the next page) or
// a total without at least the last two lines above it (group footers or the summary on a page
// of their own, or with one line only where the group or report has more). The lines are the
// data rows; in a report whose lines are its innermost group footers (statements, balance
// lists: the data band prints nothing) they are those footers. A merged pack is checked
// report by report.
inline QStringList verwaisteSeiten(const bericht::Seitenliste& l) {
  QStringList f;
  size_t anfang = 0;
  while (anfang < l.seiten.size()) {
    // a report starts with a page head that is not a reprint
    size_t ende = anfang + 1;
    const auto erste = [&l](size_t i) {
      for (const bericht::Primitiv& p : l.seiten[i].prims)
        if (p.band == bericht::BandArt::Seitenkopf && !(p.flags & bericht::FlagWiederholung)) return true;
      return false;
    };
    while (ende < l.seiten.size() && !erste(ende)) ++ende;
    bool mitDaten = false;
    int fussEbene = 0;
    for (size_t i = anfang; i < ende; ++i)
      for (const bericht::Primitiv& p : l.seiten[i].prims) {
        mitDaten = mitDaten || p.band == bericht::BandArt::Daten;
        if (p.band == bericht::BandArt::Gruppenfuss) fussEbene = std::max<int>(fussEbene, p.ebene);
      }
    const auto istZeile = [&](const bericht::Primitiv& p) {
      return mitDaten ? p.band == bericht::BandArt::Daten : p.band == bericht::BandArt::Gruppenfuss && p.ebene == fussEbene;
    };
    const auto istSumme = [&](const bericht::Primitiv& p) {
      return p.band == bericht::BandArt::Zusammenfassung ||
             (p.band == bericht::BandArt::Gruppenfuss && (mitDaten || p.ebene < fussEbene));
    };
    int gesamt = 0;
    for (size_t i = anfang; i < ende; ++i) {
      QSet<qint32> z;
      for (const bericht::Primitiv& p : l.seiten[i].prims)
        if (istZeile(p) && p.textLaenge > 0) z.insert(p.instanz);
      gesamt += int(z.size());
    }
    for (size_t i = anfang; i < ende; ++i) {
      bool kopf = false, summe = false;
      QSet<qint32> zeilen;
      for (const bericht::Primitiv& p : l.seiten[i].prims) {
        if (p.flags & bericht::FlagWiederholung) continue;
        if (p.band == bericht::BandArt::Gruppenkopf && p.textLaenge > 0) kopf = true;
        if (istZeile(p) && p.textLaenge > 0) zeilen.insert(p.instanz);
        if (istSumme(p) && p.textLaenge > 0) summe = true;
      }
      if (zeilen.isEmpty() && mitDaten) {
        // a heading whose group goes on over the page: its first rows are on the next one
        bool weiter = false;
        if (i + 1 < ende)
          for (const bericht::Primitiv& p : l.seiten[i + 1].prims)
            weiter = weiter || (p.band == bericht::BandArt::Gruppenkopf && (p.flags & bericht::FlagWiederholung));
        if (kopf && !summe && weiter) f << QStringLiteral("Seite %1 hält nur eine Überschrift").arg(i + 1);
      }
      if (summe && !kopf && i > anfang && zeilen.size() < std::min(2, gesamt))
        f << (zeilen.isEmpty() ? QStringLiteral("Seite %1 hält nur eine Summe").arg(i + 1)
                               : QStringLiteral("Seite %1 hält eine Summe mit nur einer Zeile darüber").arg(i + 1));
    }
    anfang = ende;
  }
  return f;
}

}  // namespace zv::test
