#pragma once
// The hidden entry to the report designer: Ctrl+Alt with the left button on "drucken" of a
// preview asks for the access code; the right code opens the designer on the window's template.
#include "reports/Datenquelle.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Berichtsvorschau;
class QWidget;

namespace zv {
class TForm_DataCon;
class FileChooser;
}

// Compares the whole text whatever the first difference; an empty code never matches.
bool zugangscodePasst(const QString& eingabe, const QString& code);

class Designerzugang : public QObject {
  Q_OBJECT
 public:
  // vorlage: the full path of the template the preview shows; neuLaden runs the report again
  // after the designer saved it.
  Designerzugang(zv::TForm_DataCon& dc, Berichtsvorschau* vorschau, std::function<zv::FileChooser&()> dateiwahl,
                 std::function<QString()> vorlage, std::function<void()> neuLaden);

  // The input dialog "Passwortabfrage"; empty when cancelled. Replaceable for tests.
  std::function<std::optional<QString>(QWidget* parent)> passwortAbfrage;
  // Opens the designer modally on the file; true when the template was saved. Replaceable for tests.
  std::function<bool(const QString& datei)> designerZeigen;
  // The bookings of the window's report, for the designer's preview tab (may stay empty).
  std::function<std::unique_ptr<zv::berichte::Datenquelle>()> buchungen;

 public slots:
  // Handler of the preview's request (the modifier rule is the preview's).
  void SpeedButtonDruckenMouseDown();

 private:
  zv::TForm_DataCon& m_dc;
  Berichtsvorschau* m_vorschau;
  std::function<QString()> m_vorlage;
  std::function<void()> m_neuLaden;
};
