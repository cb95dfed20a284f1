#include "report/Textmass.h"

#include <QHash>
#include <QImage>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace zv::bericht {

bool einzelnGesetzt(QChar c) {
  if (c.isSurrogate() || c.isMark()) return false;
  switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned: return false;
    default: break;
  }
  switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic: break;
    default: return false;
  }
  switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON: return true;
    default: return false;
  }
}


QFont schriftFont(const Schrift& s) {
  QFont f(s.familie);
  f.setPointSizeF(s.groesse);
  f.setBold(s.fett);
  f.setItalic(s.kursiv);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  // Any letter spacing keeps the shaper from joining "ff" or "fl" into one glyph, so a PDF
  // finds "Kaffee" again; a sixty-fourth of a pixel changes no measure.
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
  return f;
}

Stil stilVon(const Objekt& o, std::vector<QImage>& bilder) {
  Stil st;
  st.art = o.art;
  st.font = schriftFont(o.schrift);
  st.h = o.hAusrichtung;
  st.v = o.vAusrichtung;
  st.umbruch = o.umbruch;
  st.rahmen = o.rahmen;
  st.staerke = o.staerke;
  st.farbe = o.farbe;
  st.fuellung = o.fuellung;
  st.format = o.format;
  if (o.art == ObjektArt::Bild) {
    QImage img = QImage::fromData(o.bild, "PNG");
    if (!img.isNull()) {
      st.bild = int(bilder.size());
      bilder.push_back(std::move(img));
    }
  }
  return st;
}

QFontMetricsF referenzMetrik(const QFont& f) {
  static QImage geraet = [] {
    QImage i(1, 1, QImage::Format_Mono);
    const int dpm = int(std::lround(ReferenzDpi / 0.0254));
    i.setDotsPerMeterX(dpm);
    i.setDotsPerMeterY(dpm);
    return i;
  }();
  return QFontMetricsF(f, &geraet);
}

struct Textmetrik::Gemessen {
  qint32 abstand = 0;                // letter spacing per glyph, 1/64 pixel
  std::vector<qint32> vorschub;      // per UTF-16 unit below Tabellenende, 1/64 pixel
  QHash<QString, double> geformt;    // widths of shaped texts
};

namespace {

qint32 vierundsechzigstel(qreal v) { return qint32(std::lround(v * 64)); }

// What is kept stays small: a few dozen fonts, of each a thousand short shaped texts.
constexpr qsizetype HoechstSchriften = 64, HoechstTexte = 1024, HoechstLaenge = 128;

std::shared_ptr<Textmetrik::Gemessen> neuGemessen(const QFontMetricsF& fm) {
  auto g = std::make_shared<Textmetrik::Gemessen>();
  // the spacing the shaper adds after each glyph
  g->abstand = vierundsechzigstel(fm.horizontalAdvance(QStringLiteral("x"))) - vierundsechzigstel(fm.horizontalAdvance(QChar('x')));
  return g;
}

struct Schriftmass {
  QFontMetricsF fm;
  std::shared_ptr<Textmetrik::Gemessen> g;
};

const Schriftmass& schriftmass(const QFont& f) {
  thread_local QHash<QFont, Schriftmass> jeSchrift;
  auto it = jeSchrift.constFind(f);
  if (it != jeSchrift.constEnd()) return *it;
  if (jeSchrift.size() >= HoechstSchriften) jeSchrift.clear();  // metrics in use keep what they share
  const QFontMetricsF fm = referenzMetrik(f);
  return *jeSchrift.insert(f, {fm, neuGemessen(fm)});
}

}  // namespace

Textmetrik::Textmetrik(const QFontMetricsF& fm) : m_fm(fm), m_g(neuGemessen(fm)) {}

Textmetrik::Textmetrik(const QFont& f) : m_fm(schriftmass(f).fm), m_g(schriftmass(f).g) {}

double Textmetrik::horizontalAdvance(QStringView text) const {
  if (const std::optional<qint64> b = einfacheBreite(text)) return double(*b) / 64.0;
  return geformt(text);
}

// A wrapped text is measured again for every page break it is weighed for; a header or a
// name again on every page.
double Textmetrik::geformt(QStringView text) const {
  const QString t = text.toString();
  if (t.size() > HoechstLaenge) return m_fm.horizontalAdvance(t);
  QHash<QString, double>& geformt = m_g->geformt;
  if (const auto it = geformt.constFind(t); it != geformt.constEnd()) return *it;
  if (geformt.size() >= HoechstTexte) geformt.clear();
  return *geformt.insert(t, m_fm.horizontalAdvance(t));
}

std::optional<qint64> Textmetrik::einfacheBreite(QStringView text) const {
  std::vector<qint32>& vorschub = m_g->vorschub;
  if (vorschub.empty()) vorschub.assign(Tabellenende, Offen);
  qint64 summe = 0;
  for (const QChar c : text) {
    if (c.unicode() >= Tabellenende) return std::nullopt;
    qint32& v = vorschub[c.unicode()];
    if (v == Offen) v = einzelnGesetzt(c) && c.unicode() != 0x9c && m_fm.inFont(c) ? vierundsechzigstel(m_fm.horizontalAdvance(c)) : Geformt;
    if (v == Geformt) return std::nullopt;
    summe += v + m_g->abstand;
  }
  return summe;
}

namespace {

// Length of the longest piece of `wort` from `von` on that fits `max` (at least one character,
// never half a surrogate pair); the whole rest when it fits. The characters' own widths give a
// guess, which the exact width of the piece then confirms or corrects in a few steps, so
// that cutting a long word costs linear time.
qsizetype passendesStueck(const QString& wort, qsizetype von, double max, const Textmetrik& fm,
                          QHash<QChar, double>& zeichenBreite) {
  const qsizetype n = wort.size() - von;
  auto ganz = [&](qsizetype i) { return i < n && wort[von + i].isLowSurrogate() ? i + 1 : std::min(i, n); };
  auto passt = [&](qsizetype i) { return fm.horizontalAdvance(wort.mid(von, i)) <= max; };
  // no line shows more characters than this; beyond it the exact width decides
  constexpr qsizetype HoechstSchaetzung = 4096;
  qsizetype schaetzung = 0;
  double summe = 0;
  while (schaetzung < std::min(n, HoechstSchaetzung)) {
    const qsizetype weiter = ganz(schaetzung + 1);
    if (weiter - schaetzung == 1) {
      const QChar c = wort[von + schaetzung];
      auto it = zeichenBreite.constFind(c);
      if (it == zeichenBreite.constEnd()) it = zeichenBreite.insert(c, fm.horizontalAdvance(c));
      summe += *it;
    } else {
      summe += fm.horizontalAdvance(wort.mid(von + schaetzung, weiter - schaetzung));
    }
    if (summe > max) break;
    schaetzung = weiter;
  }
  qsizetype lo = ganz(1);  // taken even when it does not fit
  if (lo >= n) return n;
  qsizetype hi = 0;        // the first length known not to fit
  qsizetype probe = std::max(schaetzung, lo);
  if (passt(probe)) {
    // grows in doubling steps while it still fits
    for (qsizetype schritt = 1;; schritt *= 2) {
      lo = probe;
      if (lo >= n) return n;
      probe = ganz(lo + schritt);
      if (!passt(probe)) {
        hi = probe;
        break;
      }
    }
  } else {
    hi = probe;
    // the guess is mostly one character too long at most
    qsizetype davor = probe - 1;
    if (davor > 0 && wort[von + davor].isLowSurrogate()) --davor;
    if (davor > lo && passt(davor)) return davor;
  }
  // largest fitting length in [lo, hi)
  while (hi - lo > 1) {
    const qsizetype mitte = ganz(lo + (hi - lo) / 2);
    if (mitte >= hi) break;
    if (passt(mitte)) lo = mitte;
    else hi = mitte;
  }
  return lo;
}

}  // namespace

void ohneEndblanks(QString& t) {
  qsizetype n = t.size();
  while (n > 0 && (t[n - 1] == QLatin1Char(' ') || t[n - 1] == QLatin1Char('\t'))) --n;
  t.truncate(n);
}

namespace {

// The lines of umbrechen() handed to `zeileDazu` one by one.
template <class Ziel>
void umbrechenNach(const QString& text, int breite, const Textmetrik& fm, Ziel&& zeileDazu) {
  const double max = breite * ReferenzDpi / 2540.0;
  // A soft hyphen (U+00AD) marks where a long word may break; it prints as "-" there only.
  const QChar weich(0x00AD);
  const auto ohne = [weich](QStringView t) { return t.toString().remove(weich); };
  const auto passt = [&fm, max](const QString& t) { return fm.horizontalAdvance(t) <= max; };
  // A line grows word by word: its width is kept while it holds plain characters, so that a
  // long paragraph (a finding naming every booking of a year) is not measured again per word
  // nor held as a list of its words.
  const std::optional<qint64> leer = fm.einfacheBreite(u" ");
  QHash<QChar, double> zeichenBreite;
  QString zeile;
  qint64 zeilenBreite = 0;  // 1/64 pixel; negative: not known (shaped)
  const auto neueZeile = [&] {
    zeile.clear();
    zeilenBreite = 0;
  };
  // `wort` (without soft hyphens) after the line, when the whole still fits.
  const auto dazu = [&](QStringView wort) {
    const std::optional<qint64> w = fm.einfacheBreite(wort);
    if (zeilenBreite >= 0 && w && leer) {
      const qint64 neu = zeile.isEmpty() ? *w : zeilenBreite + *leer + *w;
      if (double(neu) / 64.0 > max) return false;
      zeilenBreite = neu;
    } else {
      QString versuch = zeile;
      if (!zeile.isEmpty()) versuch += QLatin1Char(' ');
      if (!passt(versuch += wort)) return false;
      zeilenBreite = -1;
    }
    if (!zeile.isEmpty()) zeile += QLatin1Char(' ');
    zeile += wort;
    return true;
  };
  const QStringView ganz(text);
  for (qsizetype anfang = 0;;) {
    qsizetype ende = ganz.indexOf(QLatin1Char('\n'), anfang);
    if (ende < 0) ende = ganz.size();
    const QStringView absatz = ganz.mid(anfang, ende - anfang);
    const bool mitWeich = absatz.contains(weich);
    if (mitWeich ? passt(ohne(absatz)) : fm.horizontalAdvance(absatz) <= max) {
      zeileDazu(ohne(absatz));
    } else {
      neueZeile();
      for (qsizetype von = 0;;) {
        // the next word; an abbreviation stays with the number it introduces ("St.-Nr.
        // 12/345/67890", "Nr. 7")
        qsizetype bis = absatz.indexOf(QLatin1Char(' '), von), letztes = von;
        if (bis < 0) bis = absatz.size();
        while (bis > letztes && bis + 1 < absatz.size() && absatz[bis - 1] == QLatin1Char('.') && absatz[bis + 1].isDigit()) {
          letztes = bis + 1;
          bis = absatz.indexOf(QLatin1Char(' '), letztes);
          if (bis < 0) bis = absatz.size();
        }
        QStringView wort = absatz.mid(von, bis - von);
        for (;;) {
          QString ohneWeich;
          const bool weichIm = wort.contains(weich);
          if (weichIm) ohneWeich = ohne(wort);
          if (dazu(weichIm ? QStringView(ohneWeich) : wort)) break;
          // the longest head of the word up to a soft hyphen that still fits, with its "-"
          qsizetype teil = -1;
          for (qsizetype i = wort.lastIndexOf(weich); i > 0; i = wort.lastIndexOf(weich, i - 1)) {
            const QString kopf = ohne(wort.left(i)) + QLatin1Char('-');
            if (passt(zeile.isEmpty() ? kopf : zeile + QLatin1Char(' ') + kopf)) {
              teil = i;
              break;
            }
          }
          if (teil > 0) {
            zeileDazu((zeile.isEmpty() ? QString() : zeile + QLatin1Char(' ')) + ohne(wort.left(teil)) + QLatin1Char('-'));
            neueZeile();
            wort = wort.mid(teil + 1);
            continue;
          }
          if (!zeile.isEmpty()) {  // once more on a line of its own
            zeileDazu(zeile);
            neueZeile();
            continue;
          }
          // a word longer than the line is cut into pieces
          zeile = weichIm ? ohneWeich : wort.toString();
          qsizetype stueck = 0;
          while (zeile.size() - stueck > 1) {
            const qsizetype n = passendesStueck(zeile, stueck, max, fm, zeichenBreite);
            if (stueck + n >= zeile.size()) break;
            zeileDazu(zeile.mid(stueck, n));
            stueck += n;
          }
          zeile = zeile.mid(stueck);
          zeilenBreite = fm.einfacheBreite(zeile).value_or(-1);
          break;
        }
        if (bis >= absatz.size()) break;
        von = bis + 1;
      }
      zeileDazu(zeile);
    }
    if (ende >= ganz.size()) break;
    anfang = ende + 1;
  }
}

}  // namespace

QStringList umbrechen(const QString& text, int breite, const Textmetrik& fm) {
  QStringList zeilen;
  umbrechenNach(text, breite, fm, [&zeilen](const QString& z) { zeilen << z; });
  return zeilen;
}

QString umbrochen(const QString& text, int breite, const Textmetrik& fm, qsizetype* zeilen) {
  QString t;
  qsizetype n = 0;
  umbrechenNach(text, breite, fm, [&](const QString& z) {
    if (n++ > 0) t += QLatin1Char('\n');
    t += z;
  });
  if (zeilen) *zeilen = n;
  return t;
}

QString einpassen(const QString& text, bool zahl, int breite, const Textmetrik& fm, bool* beschnitten) {
  // half a pixel of rounding at the reference resolution
  const double max = breite * ReferenzDpi / 2540.0 + 0.5;
  if (beschnitten) *beschnitten = false;
  if (fm.horizontalAdvance(text) <= max) return text;
  if (beschnitten) *beschnitten = true;
  if (zahl) return UeberlaufZeichen;
  const QString kurz = fm.elidedText(text, Qt::ElideRight, max);
  return kurz.isEmpty() || !kurz.endsWith(QChar(0x2026)) ? QStringLiteral("…") : kurz;
}

namespace {

// The widest value an expression can print, from the names it uses.
QString groessterWert(const QString& ausdruck, const QString& format) {
  const QString a = ausdruck.toUpper();
  const auto hat = [&a](const char* w) { return a.contains(QLatin1String(w)); };
  if (format.startsWith(QLatin1String("dd")) || format.startsWith(QLatin1String("mm")) || format == QLatin1String("yyyy"))
    return formatieren(Wert::ausDatum(QDate(2099, 12, 28)), format, false);
  if (format.startsWith(QLatin1String("hh"))) return QStringLiteral("23:59:59").left(format.size());
  const bool geld = hat("BETRAG") || hat("TOT_LINE") || hat("TOT_TOTAL") || hat("SUMME") || format.contains(QLatin1Char(','));
  if (hat("COUNT(")) return QStringLiteral("999999");
  if (geld || hat("SUM(") || hat("LAUFSUMME(")) {
    const QString f = format.isEmpty() ? QStringLiteral("#.##0,00") : format;
    return formatieren(Wert::ausGeld(-Q_INT64_C(99999999999900)), f, false);
  }
  if (hat("BELEGNUMMER")) return QStringLiteral("999999");
  if (hat("VEREINSNUMMER")) return QStringLiteral("9999999999");
  if (hat("KONTONUMMER")) return QStringLiteral("999");
  if (hat("JAHR")) return QStringLiteral("2099");
  if (hat("SEITEN") || hat("SEITE")) return QStringLiteral("999");
  if (hat("DATUM")) return QStringLiteral("28.12.2099");
  if (hat("ZEIT")) return QStringLiteral("23:59");
  return {};  // a text: shortened with "…" where it must be
}

}  // namespace

QString schnittWarnung(const Objekt& o) {
  if (o.art != ObjektArt::Text || o.umbruch) return {};
  QString probe;
  bool zahl = false;
  for (qsizetype i = 0; i < o.inhalt.size();) {
    if (o.inhalt[i] != QLatin1Char('[')) {
      probe += o.inhalt[i++];
      continue;
    }
    const qsizetype ende = ausdruckEnde(o.inhalt, i);
    const QString w = groessterWert(o.inhalt.mid(i + 1, ende - i - 1), o.format);
    zahl = zahl || !w.isEmpty();
    probe += w;
    i = ende + 1;
  }
  if (!zahl) return {};
  const int breite = o.breite - 2 * TextAbstand;
  Schrift klein = o.schrift;
  klein.groesse = std::max(1.0, o.schrift.groesse - std::floor(o.schrift.groesse * 0.4 / 0.25) * 0.25);
  const double max = breite * ReferenzDpi / 2540.0 + 0.5;
  if (referenzMetrik(schriftFont(klein)).horizontalAdvance(probe) <= max) return {};
  const double noetig = referenzMetrik(schriftFont(o.schrift)).horizontalAdvance(probe) * 25.4 / ReferenzDpi + 2 * TextAbstand / 100.0;
  return QStringLiteral("Das Feld ist zu schmal: „%1“ braucht %2 mm, das Feld ist %3 mm breit. Auf dem Papier "
                        "stünde dann „###“ oder ein gekürzter Text.")
      .arg(probe.trimmed())
      .arg(QLocale(QLocale::German).toString(noetig, 'f', 1))
      .arg(QLocale(QLocale::German).toString(o.breite / 100.0, 'f', 1));
}

}  // namespace zv::bericht
