/*
 * Wraps a data source so that the rows read on its first run are encoded into byte blocks and
 * replayed from memory on later runs. In recording, naechste pulls each row from the source into
 * the row buffer, and aufnehmen appends it to the last block. In playback, abspielen decodes the
 * next row into that same buffer. vonVorn switches to playback only if recording stayed within the
 * limit and the first run reached the source's end. The per-column last text is state shared by
 * encoder and decoder, so it is reset before each replay.
 */
#include "report/Mitschnitt.h"

#include <cstring>
#include <string>

namespace zv::bericht {

using berichte::Wert;

namespace {

// A block is closed once it reaches 1 MiB, but the row that crosses the limit still goes into it
// whole.
constexpr qsizetype Blockgroesse = qsizetype(1) << 20;
constexpr char TextWieVorher = char(0x7f);  // the column's text of the row before

// Variable-length integer: 7 bits per byte, low bits first, with the high bit set on every byte
// but the last; 300 becomes 0xAC 0x02.
void zahlSchreiben(std::string& b, quint64 v) {
  while (v >= 0x80) {
    b.push_back(char(v | 0x80));
    v >>= 7;
  }
  b.push_back(char(v));
}

quint64 zahlLesen(const char* d, qsizetype& i) {
  quint64 v = 0;
  for (int s = 0;; s += 7) {
    const auto c = quint8(d[i++]);
    v |= quint64(c & 0x7f) << s;
    if (!(c & 0x80)) return v;
  }
}

// Zigzag keeps small magnitudes short: 0→0, -1→1, 1→2, -2→3; zurueck inverts it.
quint64 zickzack(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 zurueck(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

}  // namespace

bool Mitschnitt::naechste() {
  if (m_wiedergabe) {
    while (m_block < m_bloecke.size() && m_pos >= m_bloecke[m_block].size()) ++m_block, m_pos = 0;
    if (m_block >= m_bloecke.size()) return false;
    abspielen();
    return true;
  }
  if (!m_quelle.naechste()) {
    m_zuEnde = true;
    return false;
  }
  // The column count is fixed by the source's field list at the first row.
  if (m_spalten < 0) {
    m_spalten = int(m_quelle.felder().size());
    m_zeile.resize(size_t(m_spalten));
    m_letzterText.resize(size_t(m_spalten));
  }
  for (int i = 0; i < m_spalten; ++i) m_zeile[size_t(i)] = m_quelle.wert(i);
  if (m_aufnahme) aufnehmen();
  return true;
}

void Mitschnitt::aufnehmen() {
  if (m_bloecke.empty() || m_bloecke.back().size() >= Blockgroesse) {
    m_bloecke.emplace_back();
    m_bloecke.back().reserve(Blockgroesse + 4096);
  }
  // the row gathered first: appending byte by byte to the block cost more than the rest
  std::string& b = m_roh;
  b.clear();
  const qsizetype block = m_bloecke.back().size();
  for (size_t i = 0; i < m_zeile.size(); ++i) {
    const Wert& w = m_zeile[i];
    // The null check keeps a null text from matching the reset state.
    if (w.art == Wert::Art::Text && w.text == m_letzterText[i] && !m_letzterText[i].isNull()) {
      b.push_back(TextWieVorher);
      continue;
    }
    b.push_back(char(w.art));
    switch (w.art) {
      case Wert::Art::Leer: break;
      case Wert::Art::Zahl: b.append(reinterpret_cast<const char*>(&w.zahl), sizeof w.zahl); break;
      case Wert::Art::Text: {
        // most texts are Latin-1: one byte a character
        const bool latin1 = QtPrivate::isLatin1(QStringView(w.text));
        // Header: length shifted left by 2, bit 1 for Latin-1, bit 0 for a null text; Latin-1
        // "abc" gives 3<<2|2 = 14.
        zahlSchreiben(b, quint64(w.text.size()) << 2 | (latin1 ? 2 : 0) | (w.text.isNull() ? 1 : 0));
        if (latin1) {
          for (const QChar c : w.text) b.push_back(char(c.unicode()));
        } else {
          // The offset is counted from the block start, so the decoder can recompute the same pad.
          if ((block + qsizetype(b.size())) & 1) b.push_back('\0');  // the characters stay aligned
          b.append(reinterpret_cast<const char*>(w.text.constData()), size_t(w.text.size()) * sizeof(QChar));
        }
        m_letzterText[i] = w.text;
        break;
      }
      default: zahlSchreiben(b, zickzack(w.ganz)); break;
    }
  }
  m_bloecke.back().append(b.data(), qsizetype(b.size()));
  m_groesse += qsizetype(b.size());
  // Past the limit, everything is dropped and recording stops for good.
  if (m_groesse > m_grenze) {
    m_aufnahme = false;
    m_bloecke = {};
    m_groesse = 0;
  }
}

void Mitschnitt::abspielen() {
  const QByteArray& b = m_bloecke[m_block];
  const char* d = b.constData();
  for (size_t i = 0; i < m_zeile.size(); ++i) {
    Wert& w = m_zeile[i];
    const char art = d[m_pos++];
    if (art == TextWieVorher) {
      w.art = Wert::Art::Text;
      w.text = m_letzterText[i];
      continue;
    }
    // Clears fields left from the previous row's value.
    w = Wert();
    w.art = Wert::Art(art);
    switch (w.art) {
      case Wert::Art::Leer: break;
      case Wert::Art::Zahl:
        std::memcpy(&w.zahl, d + m_pos, sizeof w.zahl);
        m_pos += qsizetype(sizeof w.zahl);
        break;
      case Wert::Art::Text: {
        const quint64 k = zahlLesen(d, m_pos);
        const auto n = qsizetype(k >> 2);
        if (k & 2) {
          w.text = QString::fromLatin1(d + m_pos, n);
          m_pos += n;
        } else {
          // Mirrors the pad byte written by aufnehmen.
          m_pos += m_pos & 1;
          if (!(k & 1)) w.text = QString(reinterpret_cast<const QChar*>(d + m_pos), n);
          m_pos += n * qsizetype(sizeof(QChar));
        }
        // Restores the null text that the length alone cannot tell apart from an empty one.
        if (k & 1) w.text = QString();
        m_letzterText[i] = w.text;
        break;
      }
      default: w.ganz = zurueck(zahlLesen(d, m_pos)); break;
    }
  }
}

bool Mitschnitt::vonVorn() {
  if (!m_quelle.vonVorn()) return false;
  m_wiedergabe = m_wiedergabe || (m_aufnahme && m_zuEnde);
  if (!m_wiedergabe) {
    // read again from the source: nothing kept
    m_aufnahme = false;
    m_bloecke = {};
    m_groesse = 0;
  }
  m_block = 0;
  m_pos = 0;
  // The encoder started with null texts, so the decoder must as well.
  std::fill(m_letzterText.begin(), m_letzterText.end(), QString());
  return true;
}

}  // namespace zv::bericht
