#pragma once
// The main window with its dialogs answered by scripts, on a real data module in a
// temporary folder: what a person would do in each dialog, in order.
#include "TestUmgebung.h"
#include "clubs/Vereine.h"
#include "gui/app/Unit_Master.h"
#include "gui/clubs/Unit_System_Pass_aendern.h"
#include "gui/clubs/Unit_System_Registrier.h"
#include "gui/clubs/Unit_System_Verein_wechseln.h"
#include "gui/clubs/Unit_System_Wirtschaftsjahr.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QTableView>
#include <QtTest>
#include <functional>

namespace zv::test {

using Antwort = std::function<void(QDialog&)>;

class SkriptMaster : public TForm_Master {
 public:
  // One answer per dialog shown. The dialog is shown (its FormShow runs), the answer
  // acts on it, and a dialog still open afterwards is closed by its close box.
  QQueue<Antwort> antworten;
  QStringList gezeigt;            // object names of the dialogs shown, in order
  bool schliessenVerweigert = false;  // a close box did not close a dialog

 protected:
  void DialogZeigen(QDialog& d) override {
    gezeigt << d.objectName();
    d.show();
    if (!antworten.isEmpty()) antworten.dequeue()(d);
    if (d.isVisible()) d.close();
    if (d.isVisible()) {
      schliessenVerweigert = true;
      d.hide();
    }
  }
  void FensterMaximieren() override { showMaximized(); }
};

// Program start as the entry does it: main window, data module, dialogs.
template <class Master = SkriptMaster>
struct Programm {
  Umgebung u;
  Master master;

  Programm() {
    master.FormCreate();
    u.gestartet();
    master.DataConSetzen(*u.dc);
    master.DialogeErzeugen();
  }
  TForm_DataCon& dc() { return *u.dc; }
  FakeMessages& meldungen() { return u.meldungen; }
  void starten() {
    master.show();
    QTRY_VERIFY(master.startAbgeschlossen());
  }
};

template <class F>
Antwort als(std::function<void(F&)> fn) {
  return [fn](QDialog& d) {
    F* f = qobject_cast<F*>(&d);
    QVERIFY2(f, qPrintable(QStringLiteral("unerwarteter Dialog ") + d.objectName()));
    fn(*f);
  };
}

// Key presses with any character (QTest::keyClicks knows Latin-1 only).
inline void tippen(QWidget* w, const QString& text) {
  for (char32_t c : text.toUcs4())
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
}

inline void eintippen(QLineEdit* feld, const QString& text) {
  feld->setFocus();
  feld->selectAll();
  QTest::keyClick(feld, Qt::Key_Backspace);
  tippen(feld, text);
}

// Creation dialog: type the club and press OK.
inline Antwort registrieren(const QString& name, const QString& nummer, int art,
                            const QString& jahr = QString()) {
  return als<TForm_System_Registrier>([=](TForm_System_Registrier& f) {
    eintippen(f.EditVereinsname, name);
    eintippen(f.EditVereinsnummer, nummer);
    if (!jahr.isNull()) eintippen(f.EditJahr, jahr);
    f.ComboBoxVereinsart->setCurrentIndex(art);
    f.CornerButtonOK->click();
  });
}

inline int zeileVon(TForm_System_Verein_wechseln& f, const QString& nummer) {
  for (int r = 0; r < f.StringGrid_Vereine->model()->rowCount(); ++r)
    if (f.StringGrid_Vereine->model()->index(r, 0).data().toString() == nummer) return r;
  return -1;
}

inline void markieren(TForm_System_Verein_wechseln& f, const QString& nummer) {
  const int r = zeileVon(f, nummer);
  QVERIFY2(r >= 0, qPrintable(nummer));
  f.StringGrid_Vereine->selectRow(r);
}

// Selection dialog: mark a club, type the user name (and password), press load.
inline Antwort laden(const QString& nummer, const QString& benutzer,
                     const QString& passwort = QString()) {
  return als<TForm_System_Verein_wechseln>([=](TForm_System_Verein_wechseln& f) {
    markieren(f, nummer);
    eintippen(f.Edit_Benutzername, benutzer);
    if (!passwort.isNull()) eintippen(f.Edit_Anwednungspasswort, passwort);
    f.CornerButton_Verein_laden->click();
  });
}

inline Antwort knopf(const char* name) {
  return [name](QDialog& d) {
    auto* b = d.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
  };
}

inline Antwort schliessen() {
  return [](QDialog& d) { d.close(); };
}

// A club created through core, with or without one booking on its lowest financial account.
inline void vereinAnlegen(TForm_DataCon& dc, const QString& name, const QString& nummer,
                          bool mitBuchung, int art = 2) {
  VereinRegistrieren(dc, {name, nummer, QStringLiteral("2024"), vereinsartAuswahl()[art]});
  if (!mitBuchung) return;
  SQLite::Statement q(dc.db(),
                      "SELECT MIN(KONTONUMMER) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? "
                      "AND VEREINSBEREICH_KURZ = 'F'");
  q.bind(1, nummer.toStdString());
  QVERIFY(q.executeStep());
  const int finKto = q.getColumn(0).getInt();
  tabellen::einfuegen(dc.db(), buchung(dc, finKto, 999, 250.0, QDate(2024, 1, 1)));
}

inline VereinZeile vereinAusDb(TForm_DataCon& dc, const QString& nummer) {
  for (const VereinZeile& v : vereineLesen(dc))
    if (v.VEREINSNUMMER == nummer) return v;
  return {};
}

}  // namespace zv::test
