#pragma once
// A source read twice (the pages counted, then laid out) that keeps the rows of the first run
// in a compact form, so that the second reads them from memory instead of running its query
// again. Past `grenze` bytes it keeps nothing, and the second run reads the source again.
#include "reports/Datenquelle.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace zv::bericht {

class Mitschnitt : public berichte::Datenquelle {
 public:
  explicit Mitschnitt(berichte::Datenquelle& quelle, qsizetype grenze = qsizetype(128) << 20)
      : m_quelle(quelle), m_grenze(grenze) {}
  QStringList felder() const override { return m_quelle.felder(); }
  void felderWaehlen(const QStringList& gebraucht) override { m_quelle.felderWaehlen(gebraucht); }
  bool jeGruppeSummieren(const QStringList& schluessel, const QStringList& summen,
                         bool sortiert = false) override {
    return m_quelle.jeGruppeSummieren(schluessel, summen, sortiert);
  }
  bool naechste() override;
  berichte::Wert wert(int feld) const override {
    return feld >= 0 && size_t(feld) < m_zeile.size() ? m_zeile[size_t(feld)] : berichte::Wert();
  }
  // The source starts again in any case (a source that cannot, cannot be read twice).
  bool vonVorn() override;
  // Whether the rows come from memory now.
  bool ausSpeicher() const { return m_wiedergabe; }

 private:
  void aufnehmen();
  void abspielen();

  berichte::Datenquelle& m_quelle;
  qsizetype m_grenze;
  int m_spalten = -1;
  std::vector<berichte::Wert> m_zeile;
  std::vector<QString> m_letzterText;  // per column: a repeated text is kept once and shared
  // Rows in blocks of about a megabyte: no copy of everything kept as it grows.
  std::vector<QByteArray> m_bloecke;
  qsizetype m_groesse = 0;
  std::string m_roh;  // the row being kept
  bool m_aufnahme = true;  // still complete so far
  bool m_zuEnde = false;   // the first run read the last row
  bool m_wiedergabe = false;
  size_t m_block = 0;
  qsizetype m_pos = 0;
};

}  // namespace zv::bericht
