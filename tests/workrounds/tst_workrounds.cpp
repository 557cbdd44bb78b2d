// Rounds of parts on several threads: every part once, rounds one after
// another, errors raised where the round is finished.
#include "comparison/WorkRounds.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

class TestWorkRounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPartOnceRoundAfterRound_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("parts");
        QTest::newRow("caller alone") << 0 << 50;
        QTest::newRow("no parts") << 3 << 0;
        QTest::newRow("one part, many threads") << 7 << 1;
        QTest::newRow("more parts than threads") << 3 << 500;
        QTest::newRow("more threads than parts") << 8 << 3;
    }

    void everyPartOnceRoundAfterRound()
    {
        QFETCH(int, helpers);
        QFETCH(int, parts);
        WorkRounds rounds{unsigned(helpers)};
        QVERIFY(rounds.threads() >= 1 && rounds.threads() <= unsigned(helpers) + 1);
        std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[size_t(parts) + 1]());
        std::atomic<int> done{0};
        std::atomic<bool> badThread{false}, early{false};
        for (int round = 1; round <= 200; ++round) {
            rounds.run(unsigned(parts), [&](unsigned part, unsigned thread) {
                if (thread >= rounds.threads())
                    badThread = true;
                // Every part of the round before has finished.
                if (done.load() < (round - 1) * parts)
                    early = true;
                runs[part].fetch_add(1);
                done.fetch_add(1);
            });
            QCOMPARE(done.load(), round * parts);
        }
        for (int p = 0; p < parts; ++p)
            QCOMPARE(runs[size_t(p)].load(), 200);
        QVERIFY(!badThread);
        QVERIFY(!early);
    }

    // A round started while the threads still look at the round before (the
    // first round of a fresh object, or a round of more parts than the last)
    // runs each part once and is over only when they all are.
    void roundsOfChangingSizesRunEachPartOnce()
    {
        for (int object = 0; object < 300; ++object) {
            WorkRounds rounds{unsigned(1 + object % 8)};
            for (unsigned round = 0; round < 20; ++round) {
                const unsigned parts = 1 + (round * 37 + unsigned(object)) % 90;
                std::vector<std::atomic<int>> runs(parts);
                std::atomic<int> running{0};
                rounds.run(parts, [&](unsigned part, unsigned) {
                    running.fetch_add(1);
                    runs[part].fetch_add(1);
                    running.fetch_sub(1);
                });
                if (running.load() != 0)
                    QFAIL(
                        qPrintable(QStringLiteral("object %1 round %2: a part still running").arg(object).arg(round)));
                for (unsigned p = 0; p < parts; ++p)
                    if (runs[p].load() != 1)
                        QFAIL(qPrintable(QStringLiteral("object %1 round %2: part %3 ran %4 times")
                                             .arg(object)
                                             .arg(round)
                                             .arg(p)
                                             .arg(runs[p].load())));
            }
        }
    }

    // The first error of a round comes out of finish, once the round's other
    // parts are done; the next round runs as usual.
    void errorsComeOutOfFinish()
    {
        WorkRounds rounds{4};
        std::atomic<int> ran{0};
        rounds.start(100, [&](unsigned part, unsigned) {
            ran.fetch_add(1);
            if (part % 10 == 3)
                throw std::runtime_error("part failed");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, rounds.finish());
        QCOMPARE(ran.load(), 100);
        ran = 0;
        rounds.run(100, [&](unsigned, unsigned) { ran.fetch_add(1); });
        QCOMPARE(ran.load(), 100);
    }
};

QTEST_GUILESS_MAIN(TestWorkRounds)
#include "tst_workrounds.moc"
