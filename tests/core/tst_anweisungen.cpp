// Statements kept prepared for a connection: a use must start where a fresh statement starts,
// and keeping them must not hold the connection open or a read pending.
#include "data/Anweisungen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QtTest>

#include <memory>

using namespace zv;

class TestAnweisungen : public QObject {
  Q_OBJECT

  std::unique_ptr<SQLite::Database> db;

  QList<int> werte(Anweisung& q) {
    QList<int> w;
    while (q->executeStep()) w << q->getColumn(0).getInt();
    return w;
  }

 private slots:
  void init() {
    db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db->exec("CREATE TABLE t (a INTEGER UNIQUE); INSERT INTO t VALUES (1), (2), (3); CREATE TABLE weg (b)");
  }
  void cleanup() { db.reset(); }

  // A read left after its first row, then a schema change: the next use starts from the
  // beginning with nothing bound, and the change was not blocked by the read.
  void wieNeuNachAbgebrochenemLesen() {
    Anweisungsvorrat vorrat(*db);
    const char* sql = "SELECT a FROM t WHERE a >= ? ORDER BY a";
    {
      Anweisung q(*db, sql);
      q->bind(1, 2);
      QVERIFY(q->executeStep());
      QCOMPARE(q->getColumn(0).getInt(), 2);
    }
    db->exec("DROP TABLE weg");  // refused while a read of the connection is pending
    {
      Anweisung q(*db, sql);
      QVERIFY(werte(q).isEmpty());  // a >= NULL: no value carried over
    }
    Anweisung q(*db, sql);
    q->bind(1, 1);
    QCOMPARE(werte(q), (QList<int>{1, 2, 3}));
  }

  // The same statement used again inside a use of it runs on its own.
  void verschachtelt() {
    Anweisungsvorrat vorrat(*db);
    const char* sql = "SELECT a FROM t ORDER BY a";
    Anweisung aussen(*db, sql);
    QList<int> gesehen;
    while (aussen->executeStep()) {
      gesehen << aussen->getColumn(0).getInt();
      Anweisung innen(*db, sql);
      QCOMPARE(werte(innen).size(), 3);
    }
    QCOMPARE(gesehen, (QList<int>{1, 2, 3}));
  }

  // A refused write leaves the kept statement usable.
  void nachFehlschlag() {
    Anweisungsvorrat vorrat(*db);
    const char* sql = "INSERT INTO t VALUES (?)";
    for (int a : {3, 4}) {
      Anweisung q(*db, sql);
      q->bind(1, a);
      if (a == 3) QVERIFY_THROWS_EXCEPTION(SQLite::Exception, q->exec());
      else QCOMPARE(q->exec(), 1);
    }
    QCOMPARE(db->execAndGet("SELECT count(*) FROM t").getInt(), 4);
  }

  // Without its store a connection keeps no statement: it closes.
  void schliesstOhneReste() {
    {
      Anweisungsvorrat vorrat(*db);
      { Anweisung q(*db, "SELECT a FROM t"); }
      QVERIFY(sqlite3_next_stmt(db->getHandle(), nullptr) != nullptr);  // kept after its use
    }
    QVERIFY(sqlite3_next_stmt(db->getHandle(), nullptr) == nullptr);
    // A connection without a store prepares each use on its own.
    { Anweisung q(*db, "SELECT a FROM t"); }
    QVERIFY(sqlite3_next_stmt(db->getHandle(), nullptr) == nullptr);
  }
};

QTEST_GUILESS_MAIN(TestAnweisungen)
#include "tst_anweisungen.moc"
