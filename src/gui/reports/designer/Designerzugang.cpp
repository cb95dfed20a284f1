/*
 * Gates the report designer behind an access code. The preview's designerAngefordert signal
 * reaches SpeedButtonDruckenMouseDown, which asks for the code through the replaceable
 * passwortAbfrage and checks it against the data connection's code with zugangscodePasst. It then
 * passes the template path to the replaceable designerZeigen. The object is parented to the
 * preview, so it lives as long as that window, and the report is reloaded only when the designer
 * reports a save.
 */
#include "gui/reports/designer/Designerzugang.h"

#include "data/Unit_DataCon.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/designer/Berichtsdesigner.h"

#include <QInputDialog>
#include <QLineEdit>

using namespace zv;

bool zugangscodePasst(const QString& eingabe, const QString& code) {
  if (code.isEmpty()) return false;
  // no early exit: the time taken does not tell how much of the code was right
  const qsizetype n = std::max(eingabe.size(), code.size());
  // Starting from the length test matters because the shorter text is padded with zeros: "ab"
  // against a code "ab" plus a NUL character would otherwise give no difference in the loop.
  unsigned unterschied = unsigned(eingabe.size() != code.size());
  for (qsizetype i = 0; i < n; ++i) {
    const ushort a = i < eingabe.size() ? eingabe[i].unicode() : 0;
    const ushort b = i < code.size() ? code[i].unicode() : 0;
    // Each differing bit is kept by the OR, so the result stays zero only if every position
    // matched.
    unterschied |= unsigned(a ^ b);
  }
  return unterschied == 0;
}

Designerzugang::Designerzugang(TForm_DataCon& dc, Berichtsvorschau* vorschau, std::function<FileChooser&()> dateiwahl,
                               std::function<QString()> vorlage, std::function<void()> neuLaden)
    : QObject(vorschau), m_dc(dc), m_vorschau(vorschau), m_vorlage(std::move(vorlage)), m_neuLaden(std::move(neuLaden)) {
  passwortAbfrage = [](QWidget* parent) -> std::optional<QString> {
    QInputDialog d(parent);
    d.setWindowTitle(QStringLiteral("Passwortabfrage"));
    d.setLabelText(QStringLiteral("Passwort:"));
    d.setTextEchoMode(QLineEdit::Password);
    d.setInputMode(QInputDialog::TextInput);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.textValue();
  };
  // The file chooser factory is moved into the capture because the constructor parameter ends with
  // the constructor.
  designerZeigen = [this, dateiwahl = std::move(dateiwahl)](const QString& datei) {
    auto designer = Berichtsdesigner::oeffnen(m_dc, dateiwahl, datei, m_vorschau);
    if (!designer) return false;
    // Copied at each call, so bookings assigned after construction still reach the designer.
    designer->buchungen = buchungen;
    designer->exec();
    // The dialog is owned by the local pointer and destroyed when this lambda returns; only the
    // saved flag outlives it.
    return designer->gespeichert();
  };
  connect(vorschau, &Berichtsvorschau::designerAngefordert, this, &Designerzugang::SpeedButtonDruckenMouseDown);
}

void Designerzugang::SpeedButtonDruckenMouseDown() {
  const std::optional<QString> eingabe = passwortAbfrage(m_vorschau);
  // Cancelling and a wrong code both end here silently, with no message.
  if (!eingabe || !zugangscodePasst(*eingabe, m_dc.designerZugangscode())) return;
  const QString datei = m_vorlage ? m_vorlage() : QString();
  if (datei.isEmpty()) return;
  // Returning without a save leaves the preview as it is.
  if (designerZeigen(datei) && m_neuLaden) m_neuLaden();
}
