// The man page and the program's --help must describe the same command line; the page
// and the software-centre entry must pass the distribution's checkers.
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Resolves a path below the directory named by the ZV_QUELLEN macro, which must expand to a string
// literal because it is joined to "/" at compile time.
QString quelle(const QString& pfad) { return QStringLiteral(ZV_QUELLEN "/") + pfad; }

QString lesen(const QString& pfad) {
  QFile f(pfad);
  // qFatal aborts the whole test binary, so a missing or unreadable source file stops every test
  // instead of failing just one.
  if (!f.open(QIODevice::ReadOnly)) qFatal("%s kann nicht gelesen werden", qPrintable(pfad));
  return QString::fromUtf8(f.readAll());
}

// The page's source lines with roff's escaped minus signs as plain hyphens, without comments.
QStringList seitenZeilen() {
  QStringList zeilen;
  // The loop variable is a copy so that replace can edit it in place before it is stored.
  for (QString z : lesen(quelle(QStringLiteral("docs/qel_zv.1.in"))).split(QLatin1Char('\n'))) {
    // Lines starting with .\" are roff comments; dropping them keeps options named only in
    // comments out of every check.
    if (z.startsWith(QLatin1String(".\\\""))) continue;
    // After this, an option written as \-\-format reads --format, which is the form the option
    // patterns below look for.
    zeilen << z.replace(QLatin1String("\\-"), QLatin1String("-"));
  }
  return zeilen;
}

// The lines of one section (".SH NAME" up to the next ".SH").
QStringList abschnitt(const QStringList& zeilen, const QString& name) {
  QStringList teil;
  bool drin = false;
  for (const QString& z : zeilen) {
    // Each .SH line switches the state and is itself never kept; a section named twice yields both
    // parts in order, and an absent one yields an empty list.
    if (z.startsWith(QLatin1String(".SH "))) {
      drin = z.mid(4).trimmed() == name;
      continue;
    }
    if (drin) teil << z;
  }
  return teil;
}

// The lines of the item of one option in OPTIONEN, after its tag up to the next ".TP".
QStringList eintrag(const QStringList& optionen, const QString& option) {
  // The tag must be followed by whitespace, a quote or the line end, so asking for format does not
  // hit a longer option that merely starts with --format.
  const QRegularExpression tag(QStringLiteral("--%1(\\s|\"|$)").arg(option));
  QStringList teil;
  // Starts at 1 because a tag line counts only when the line before it is .TP; only the first
  // matching item is taken, up to the next .TP or the section end, and an unknown option gives an
  // empty list.
  for (int i = 1; i < optionen.size(); ++i) {
    if (optionen[i - 1] != QLatin1String(".TP") || !tag.match(optionen[i]).hasMatch()) continue;
    for (int j = i + 1; j < optionen.size() && optionen[j] != QLatin1String(".TP"); ++j) teil << optionen[j];
    break;
  }
  return teil;
}

QSet<QString> optionenIn(const QString& text) {
  // The lookbehind rejects -- preceded by a letter, digit, underscore or hyphen, and a name must
  // start and end with a lowercase letter: in "--format=x" it captures format, while "a--b" and
  // "--x" give nothing.
  static const QRegularExpression re(QStringLiteral("(?<![\\w-])--([a-z][a-z-]*[a-z])"));
  QSet<QString> s;
  for (const auto& m : re.globalMatch(text)) s.insert(m.captured(1));
  return s;
}

// Bold words of roff lines (".B wort", ".BR wort ,"), without options and the program name.
QStringList fetteWoerter(const QStringList& zeilen) {
  // Only the token right after .B or .BR is captured; lines holding -- are skipped whole, so an
  // option tag never counts as a word.
  static const QRegularExpression re(QStringLiteral("^\\.BR? (\\S+)"));
  QStringList w;
  for (const QString& z : zeilen)
    if (const auto m = re.match(z); m.hasMatch() && !z.contains(QLatin1String("--")) &&
                                    m.captured(1) != QLatin1String("qel_zv"))
      w << m.captured(1);
  return w;
}

// A file of the package as the packaging fills it in.
QByteArray eingesetzt(const QString& vorlage) {
  // Placeholders become fixed version and date values so that the checkers see a complete file;
  // any other @...@ marker stays as it is.
  return lesen(vorlage)
      .replace(QLatin1String("@PROJECT_VERSION@"), QLatin1String("1.2.3.4"))
      .replace(QLatin1String("@ZV_DATUM@"), QLatin1String("2026-01-01"))
      .toUtf8();
}

QString unterschied(const QSet<QString>& hilfe, const QSet<QString>& seite) {
  // Both differences are sorted so the failure message is the same on every run, despite the
  // unordered values of QSet.
  QStringList nurHilfe((hilfe - seite).values()), nurSeite((seite - hilfe).values());
  nurHilfe.sort();
  nurSeite.sort();
  return QStringLiteral("nur in --help: [%1]; nur in der Handbuchseite: [%2]")
      .arg(nurHilfe.join(QLatin1String(", ")), nurSeite.join(QLatin1String(", ")));
}

struct Hilfe {
  // optionen comes from the whole help text, formate from the Formate: line and berichte from the
  // indented lines after Berichte:.
  QSet<QString> optionen, formate, berichte;
};

// Runs the real program as a user would, in an empty home.
Hilfe hilfeDesProgramms() {
  // The temporary home and data directory keep settings and data of the real home out of the
  // output; the offscreen platform lets the program start without a display.
  QTemporaryDir heim;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), heim.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), heim.path() + QStringLiteral("/daten"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ZV_PROGRAMM), {QStringLiteral("--help")});
  // Waits up to 60 seconds; a timeout, a crash or a nonzero exit aborts the binary with the
  // program's stderr as the message.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    qFatal("qel_zv --help endete nicht mit 0: %s", p.readAllStandardError().constData());
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  Hilfe h;
  h.optionen = optionenIn(text);
  bool berichte = false;
  for (const QString& z : text.split(QLatin1Char('\n'))) {
    // "Formate: a, b" yields the set {a, b}: the text after the eight-character label is split on
    // commas, empty parts are dropped and spaces trimmed.
    if (z.startsWith(QLatin1String("Formate:")))
      for (const QString& f : z.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts)) h.formate.insert(f.trimmed());
    // The order of these three checks matters: a blank line ends the report list before the
    // current line is looked at, and the flag is set only after, so the Berichte: line itself is
    // never taken. From an indented line "  name  text" only the first word, name, is kept.
    if (z.trimmed().isEmpty()) berichte = false;
    if (berichte && z.startsWith(QLatin1String("  "))) h.berichte.insert(z.trimmed().section(QLatin1Char(' '), 0, 0));
    if (z.startsWith(QLatin1String("Berichte:"))) berichte = true;
  }
  return h;
}

}  // namespace

class TestHandbuchseite : public QObject {
  Q_OBJECT
 private slots:
  void gleicheOptionen() {
    const Hilfe hilfe = hilfeDesProgramms();
    const QStringList zeilen = seitenZeilen();
    const QStringList optionen = abschnitt(zeilen, QStringLiteral("OPTIONEN"));
    QSet<QString> dokumentiert;
    // Only the line right after each .TP counts as documenting an option, so options mentioned
    // inside an item's text are not taken as explained.
    for (int i = 0; i + 1 < optionen.size(); ++i)
      if (optionen[i] == QLatin1String(".TP")) dokumentiert += optionenIn(optionen[i + 1]);
    // Guards against a help text the parser cannot read: two empty sets would otherwise compare
    // equal and pass.
    QVERIFY2(hilfe.optionen.size() > 5, "--help nennt keine Optionen");
    QVERIFY2(hilfe.optionen == dokumentiert, qPrintable(unterschied(hilfe.optionen, dokumentiert)));
    // Synopsis, descriptions and examples use no option that OPTIONEN does not explain.
    const QSet<QString> erwaehnt = optionenIn(zeilen.join(QLatin1Char('\n')));
    QVERIFY2(erwaehnt - dokumentiert == QSet<QString>(),
             qPrintable(QStringLiteral("erwähnt, aber nicht erklärt: ") + QStringList((erwaehnt - dokumentiert).values()).join(u',')));
  }

  void gleicheFormateUndBerichte() {
    const Hilfe hilfe = hilfeDesProgramms();
    const QStringList zeilen = seitenZeilen();
    const QStringList optionen = abschnitt(zeilen, QStringLiteral("OPTIONEN"));
    // The formats are the bold words of the first sentence of --format's item.
    QStringList satz;
    // Lines are gathered until the first .BR line ending in " .", which closes the sentence
    // listing the formats; without such a line the whole item is used.
    for (const QString& z : eintrag(optionen, QStringLiteral("format"))) {
      satz << z;
      if (z.startsWith(QLatin1String(".BR")) && z.endsWith(QLatin1String(" ."))) break;
    }
    const QStringList formate = fetteWoerter(satz);
    const QSet<QString> seitenFormate(formate.begin(), formate.end());
    // Checked first because an unparsed Formate: line and an empty page list would otherwise
    // match.
    QVERIFY2(!hilfe.formate.isEmpty(), "--help nennt keine Formate");
    QVERIFY2(hilfe.formate == seitenFormate, qPrintable(unterschied(hilfe.formate, seitenFormate)));
    // Every report the page names, in --bericht's item and in the examples, exists.
    QStringList berichte = fetteWoerter(eintrag(optionen, QStringLiteral("bericht")));
    static const QRegularExpression aufruf(QStringLiteral("--bericht (\\S+)"));
    for (const auto& m : aufruf.globalMatch(abschnitt(zeilen, QStringLiteral("BEISPIELE")).join(QLatin1Char('\n'))))
      berichte << m.captured(1);
    // At least six names must be found, and each must be in the help's report list; reports the
    // help knows but the page never names are not checked.
    QVERIFY(berichte.size() >= 6);
    for (const QString& b : berichte)
      QVERIFY2(hilfe.berichte.contains(b), qPrintable(QStringLiteral("--help kennt den Bericht %1 nicht").arg(b)));
  }

  void metainfoGueltig() {
    const QString appstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstreamcli.isEmpty()) QSKIP("appstreamcli ist nicht installiert");
    QTemporaryDir tmp;
    const QString name = QStringLiteral("de.qel_belvoro.belvoro.metainfo.xml");
    QFile datei(tmp.filePath(name));
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(eingesetzt(quelle(QStringLiteral("resources/linux/") + name + QStringLiteral(".in"))));
    datei.close();
    QProcess p;
    // --no-net keeps the validation offline, and --pedantic makes it report hints as well as
    // warnings and errors.
    p.start(appstreamcli, {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
                           datei.fileName()});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    QVERIFY2(!p.readAllStandardOutput().contains("pedantic"), "appstreamcli hat Hinweise");
  }

  // What lintian runs on a man page: any message of groff is a finding.
  void seiteOhneWarnungen() {
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (man.isEmpty()) QSKIP("man ist nicht installiert");
    QTemporaryDir tmp;
    QFile seite(tmp.filePath(QStringLiteral("qel_zv.1")));
    QVERIFY(seite.open(QIODevice::WriteOnly));
    seite.write(eingesetzt(quelle(QStringLiteral("docs/qel_zv.1.in"))));
    seite.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width and locale keep line breaking and character handling the same on every
    // machine.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // --warnings makes groff report its warnings on stderr; -l takes the argument as a file path
    // instead of a page name.
    p.start(man, {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                  QStringLiteral("-Tutf8"), QStringLiteral("-Z"), seite.fileName()});
    QVERIFY(p.waitForFinished(60000));
    const QString fehler = QString::fromUtf8(p.readAllStandardError());
    // Any stderr text fails the test and is shown as the message; the exit code is checked only
    // afterwards.
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
    QCOMPARE(p.exitCode(), 0);
    // A word of the rendered body shows that the page produced text, not just an empty output.
    QVERIFY(p.readAllStandardOutput().contains("Datenordner"));
  }
};

// No GUI application object is created; the program under test runs in its own process.
QTEST_GUILESS_MAIN(TestHandbuchseite)
#include "tst_handbuchseite.moc"
