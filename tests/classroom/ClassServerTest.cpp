#include "classroom/ClassConnection.h"
#include "app/AvilumaDlg.h"
#include "classroom/CallLimit.h"
#include "classroom/ClassBoard.h"
#include "classroom/ClassConnectionString.h"
#include "classroom/ClassErrors.h"
#include "classroom/ClassLink.h"
#include "classroom/ClassSender.h"
#include "classroom/ClassSetup.h"
#include "classroom/PgPass.h"
#include "platform/DialogTemplate.h"
#include "platform/LocalClock.h"
#include "platform/Translation.h"
#include "platform/UiThread.h"
#include "records/Csv.h"
#include "records/Outbox.h"
#include "records/Players.h"
#include "records/SaveFailures.h"
#include "sim/DroneWindow.h"
#include "sim/FlightLoop.h"
#include "sim/SimDrone.h"
#include "support/ModalPlayer.h"
#include "support/PgServer.h"
#include "support/ProgramFolder.h"
#include "support/SimulatedMachine.h"
#include "support/TestSupport.h"
#include "windows/BoardWindow.h"
#include "windows/DlgClass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QToolTip>
#include <QUuid>

#include <chrono>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// The tests restart the server (fork and exec through QProcess) while senders' threads run; under
// ThreadSanitizer, which otherwise ends a program that forks with threads running.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}

namespace {

using namespace std::chrono_literals;

// A game as the PC records it. A level: three attempts at the level's difficulty, passed. Wild and
// endless (competition): attempts that score until the total is reached, then one that fails.
GameRecord Game(int n, int total = 27, GameMode mode = GameMode::Level) {
    GameRecord game;
    game.mode = mode;
    game.level = mode == GameMode::Level ? 1 + n % 10 : 0;
    if (mode != GameMode::Level)
        game.playType = PlayType::Competition;
    game.started = QDateTime(QDate(2026, 12, 8), QTime(9, 0), QTimeZone(3600)).addSecs(60 * n);
    game.ended = game.started.addSecs(30);
    game.total = total;
    const auto attempt = [&game](int difficulty, float points) {
        game.attempts.push_back({static_cast<int>(game.attempts.size()) + 1,
                                 difficulty,
                                 kDifficultyTable[static_cast<std::size_t>(difficulty - 1)].budgetMs,
                                 points > 0 ? AttemptEnd::Level : AttemptEnd::OutOfTime,
                                 1.2f,
                                 points,
                                 200,
                                 1200,
                                 {{100, 3.0f, -1.0f, 0.0f}}});
    };
    const auto difficulty = [&] {
        return mode == GameMode::Wild    ? static_cast<int>(game.attempts.size()) / 3 + 1
               : mode == GameMode::Level ? game.level
                                         : 10;
    };
    if (mode == GameMode::Level) {
        game.passed = true;
        for (int a = 0; a < kAttemptsPerLevel; ++a)
            attempt(game.level, (static_cast<float>(total) + 0.4f) / kAttemptsPerLevel);
    } else {
        for (float left = static_cast<float>(total) + 0.4f; left > 0;) {
            const int d = difficulty();
            const float points = std::min(
                static_cast<float>(kDifficultyTable[static_cast<std::size_t>(d - 1)].MostPoints()), left);
            attempt(d, points);
            left -= points;
        }
        attempt(difficulty(), 0.0f);
    }
    game.attemptCount = static_cast<int>(game.attempts.size());
    return game;
}

// One server for the suite; each test its own database, set up as a coach would, and a PC's login.
class ClassServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new CPgServer;
        if (!s_server->Start(&s_why)) {
            delete s_server;
            s_server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        if (s_server == nullptr)
            GTEST_SKIP() << qPrintable(s_why);
        // As a school sets a server up by hand: the coach's everyday login, a database of the
        // server's administrator, the schema and roles made by that administrator, and
        // one login for the PCs of each class.
        m_database = NewDatabase();
        QString why;
        {
            CClassConnection admin(Admin());
            ASSERT_TRUE(admin.Open(&why)) << qPrintable(why);
            ASSERT_TRUE(admin.Init(QStringLiteral("coach"), &why)) << qPrintable(why);
            ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("room1"), QStringLiteral("3班"), &why))
                << qPrintable(why);
        }
        m_settings = {s_server->Connection(QStringLiteral("room1"), m_database), QStringLiteral("3班"),
                      QStringLiteral("A07")};
    }
    // A database of its own, and the coach's login when the cluster has none yet.
    QString NewDatabase() const {
        const QString name = QStringLiteral("class_%1").arg(++s_count);
        EXPECT_TRUE(s_server->Psql(QStringLiteral("CREATE DATABASE %1").arg(name)));
        s_server->Psql(
            QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'coach') "
                           "THEN CREATE ROLE coach LOGIN; END IF; END $$"));
        return name;
    }
    QString Admin(const QString& database = {}) const {
        return s_server->Connection(QStringLiteral("aviluma_admin"),
                                    database.isEmpty() ? m_database : database);
    }
    QString Coach() const { return s_server->Connection(QStringLiteral("coach"), m_database); }
    QString Count(const QString& what = QStringLiteral("count(*)")) const {
        return s_server->Psql(QStringLiteral("SELECT %1 FROM games").arg(what), m_database)
            .value_or(QStringLiteral("?"));
    }
    void Queue(int games, int from = 0, const std::optional<Player>& player = std::nullopt) {
        for (int n = from; n < from + games; ++n)
            ASSERT_FALSE(WriteOutboxGame(Game(n), m_settings, player).isEmpty());
    }

    static inline CPgServer* s_server = nullptr;
    static inline QString s_why;
    static inline int s_count = 0;
    CProgramFolder m_folder;
    QString m_database;
    ClassSettings m_settings;
};

TEST(ClassConnection, ConnectionTextsReadAsLibpqReadsThemAndNeverHoldAPassword) {
    const auto parsed =
        ParseConnection(QStringLiteral("host=10.0.0.2 port=5433 dbname='class room' user=pc\\1"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at(QStringLiteral("dbname")), QStringLiteral("class room"));
    EXPECT_EQ(parsed->at(QStringLiteral("port")), QStringLiteral("5433"));
    const auto uri = ParseConnection(QStringLiteral("postgresql://pc@server:6000/league?sslmode=require"));
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->at(QStringLiteral("host")), QStringLiteral("server"));
    EXPECT_EQ(uri->at(QStringLiteral("dbname")), QStringLiteral("league"));
    EXPECT_EQ(uri->at(QStringLiteral("sslmode")), QStringLiteral("require"));
    QString why;
    EXPECT_FALSE(ParseConnection(QStringLiteral("host=a password=secret"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(ParseConnection(QStringLiteral("postgresql://pc:secret@server/db"), &why));
    EXPECT_FALSE(
        ParseConnection(QStringLiteral("postgresql://pc@server/db?sslmode=require&pass%77ord=secret"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(ParseConnection(QStringLiteral("host"), &why));
}

// A password the "班级" dialog keeps goes to libpq's own file, private, one entry per server and login.
TEST(ClassConnection, APasswordIsKeptInPgpassOnlyAndReplacedNotRepeated) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral(".pgpass"));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("elsewhere:5432:db:u:keep\n");
    other.close();
    QString why;
    const QString connection = QStringLiteral("host=10.0.0.2 dbname=league user=room1");
    ASSERT_TRUE(StorePassword(path, connection, QStringLiteral("old"), &why)) << qPrintable(why);
    ASSERT_TRUE(StorePassword(path, connection, QStringLiteral("a:b\\c"), &why)) << qPrintable(why);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("elsewhere:5432:db:u:keep\n10.0.0.2:5432:league:room1:a\\:b\\\\c\n"));
    EXPECT_EQ(file.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);
    EXPECT_FALSE(StorePassword(path, QStringLiteral("host=a password=x"), QStringLiteral("p"), &why));
}

// A PC inserts games and nothing else; a game sent twice is there once; a total its attempts do not
// add up to is refused; init again changes nothing.
TEST_F(ClassServer, APcOnlyAddsGamesOnceEachAndAForgedTotalIsRefused) {
    CClassConnection admin(Admin());
    QString why;
    ASSERT_TRUE(admin.Open(&why));
    EXPECT_TRUE(admin.Init(QStringLiteral("coach"), &why)) << qPrintable(why);

    Queue(1, 0, AddPlayer(QStringLiteral("张三"), &why));
    const std::optional<OutboxGame> queued =
        ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + OutboxFiles()[0]);
    ASSERT_TRUE(queued);
    CClassConnection pc(m_settings.connection);
    ASSERT_TRUE(pc.Open(&why)) << qPrintable(why);
    EXPECT_EQ(pc.Send(*queued, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    EXPECT_EQ(pc.Send(*queued, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    EXPECT_EQ(Count(), QStringLiteral("1"));
    EXPECT_EQ(
        Count(QStringLiteral("class || '|' || seat || '|' || player || '|' || mode || '|' || total || '|' || "
                             "jsonb_array_length(attempts)")),
        QStringLiteral("3班|A07|张三|level|27|3"));

    QSqlQuery query(pc.Database());
    EXPECT_FALSE(query.exec(QStringLiteral("UPDATE games SET total = 99")));
    EXPECT_TRUE(query.lastError().databaseText().contains(QLatin1String("permission denied")));
    EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM games")));
    EXPECT_EQ(Count(), QStringLiteral("1"));

    // Only a coach removes a game, with a reason, and it is kept.
    EXPECT_FALSE(pc.RemoveGame(queued->id, QStringLiteral("test"), &why));
    EXPECT_EQ(why, QStringLiteral(
                       "这个用户没有权限：上传成绩需要 aviluma_pc 角色，删除成绩需要 aviluma_coach 角色。"));
    CClassConnection coach(Coach());
    ASSERT_TRUE(coach.Open(&why)) << qPrintable(why);
    EXPECT_FALSE(coach.RemoveGame(queued->id, QStringLiteral(" "), &why));
    ASSERT_TRUE(coach.RemoveGame(queued->id, QStringLiteral("飞错了座位"), &why)) << qPrintable(why);
    EXPECT_FALSE(coach.RemoveGame(queued->id, QStringLiteral("again"), &why));
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(
        s_server
            ->Psql(QStringLiteral(
                       "SELECT reason || '|' || removed_by || '|' || (game->>'total') FROM removed_games"),
                   m_database)
            .value_or(QString()),
        QStringLiteral("飞错了座位|coach|27"));
    // A PC that sends it again does not bring it back.
    ASSERT_EQ(pc.Send(*queued, &why), CClassConnection::Upload::Sent);
    EXPECT_EQ(Count(), QStringLiteral("0"));

    OutboxGame forged = *queued;
    forged.id = QStringLiteral("8b1f6a52-3c59-4a8e-9a3e-2f2f1d7c0a11");
    forged.game.total = 99;
    EXPECT_EQ(pc.Send(forged, &why), CClassConnection::Upload::Refused);
    EXPECT_EQ(Count(), QStringLiteral("0"));
}

// A plain INSERT of a game as the game sends it, with some columns said otherwise.
QString InsertGame(const std::map<QString, QString>& instead = {}) {
    std::map<QString, QString> columns{
        {QStringLiteral("id"), QStringLiteral("gen_random_uuid()")},
        {QStringLiteral("class"), QStringLiteral("'3班'")},
        {QStringLiteral("mode"), QStringLiteral("'level'")},
        {QStringLiteral("level"), QStringLiteral("1")},
        {QStringLiteral("started"), QStringLiteral("now() - interval '1 minute'")},
        {QStringLiteral("ended"), QStringLiteral("now()")},
        {QStringLiteral("game_end"), QStringLiteral("'finished'")},
        {QStringLiteral("result"), QStringLiteral("'passed'")},
        {QStringLiteral("total"), QStringLiteral("27")},
        {QStringLiteral("attempts"),
         QStringLiteral(R"('[{"attempt":1,"difficulty":1,"budget_ms":10000,"points":9},
            {"attempt":2,"difficulty":1,"budget_ms":10000,"points":9},
            {"attempt":3,"difficulty":1,"budget_ms":10000,"points":9.5}]')")}};
    for (const auto& [column, value] : instead)
        columns[column] = value;
    QStringList names, values;
    for (const auto& [column, value] : columns) {
        names << column;
        values << value;
    }
    return QStringLiteral("INSERT INTO games (%1) VALUES (%2)")
        .arg(names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// Each class its own login: it reads and sends the games of its class only, whatever role its session
// takes; a login no coach gave a class sees and sends nothing; a login of every class is made so.
TEST_F(ClassServer, AClassLoginReadsAndWritesItsClassOnlyWhateverRoleItSets) {
    CClassConnection admin(Admin());
    QString why;
    ASSERT_TRUE(admin.Open(&why));
    ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("room3"), QStringLiteral("3班"), &why)) << qPrintable(why);
    ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("Room \"4\""), QStringLiteral("4班"), &why))
        << qPrintable(why);
    ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("league"), std::nullopt, &why)) << qPrintable(why);
    ASSERT_TRUE(s_server->Psql(
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                       "'stray') THEN CREATE ROLE stray LOGIN IN ROLE aviluma_pc; END IF; END $$")));
    Queue(1);
    m_settings.className = QStringLiteral("4班");
    Queue(1, 1);
    const QStringList files = OutboxFiles();
    const std::optional<OutboxGame> third = ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + files[0]);
    const std::optional<OutboxGame> fourth = ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + files[1]);
    ASSERT_TRUE(third && fourth);
    CClassConnection room3(s_server->Connection(QStringLiteral("room3"), m_database));
    CClassConnection room4(s_server->Connection(QStringLiteral("Room \"4\""), m_database));
    CClassConnection stray(s_server->Connection(QStringLiteral("stray"), m_database));
    CClassConnection league(s_server->Connection(QStringLiteral("league"), m_database));
    ASSERT_TRUE(room3.Open(&why) && room4.Open(&why) && stray.Open(&why) && league.Open(&why))
        << qPrintable(why);
    EXPECT_EQ(room4.Send(*third, &why), CClassConnection::Upload::Failed);
    EXPECT_EQ(why, QStringLiteral("这个用户只能上传自己班级的成绩：请检查班级名称。"));
    EXPECT_EQ(room3.Send(*third, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    EXPECT_EQ(room4.Send(*fourth, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    for (const auto& [connection, className, games] :
         {std::tuple{&room3, QStringLiteral("3班"), 1}, std::tuple{&room3, QStringLiteral("4班"), 0},
          std::tuple{&room4, QStringLiteral("4班"), 1}}) {
        const std::optional<BoardData> board = ReadBoard(*connection, className, BoardPeriod::All, &why);
        ASSERT_TRUE(board) << qPrintable(why);
        EXPECT_EQ(board->recent.size(), games) << qPrintable(className);
    }
    const auto count = [](CClassConnection& connection) {
        QSqlQuery query(connection.Database());
        return query.exec(QStringLiteral("SELECT count(*) FROM games")) && query.next()
                   ? query.value(0).toInt()
                   : -1;
    };
    // The role the session sets changes nothing: the login is what the server goes by.
    QSqlQuery query(room4.Database());
    ASSERT_TRUE(query.exec(QStringLiteral("SET ROLE aviluma_pc")));
    EXPECT_FALSE(query.exec(InsertGame()));
    EXPECT_TRUE(query.lastError().databaseText().contains(QLatin1String("row-level security")))
        << qPrintable(query.lastError().databaseText());
    EXPECT_EQ(count(room4), 1);
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT * FROM class_logins")));
    EXPECT_TRUE(query.lastError().databaseText().contains(QLatin1String("permission denied")));
    // No class, nothing; every class, when a coach said so.
    EXPECT_EQ(count(stray), 0);
    EXPECT_EQ(stray.Send(*third, &why), CClassConnection::Upload::Failed);
    EXPECT_FALSE(stray.Check(&why, QStringLiteral("3班")));
    EXPECT_EQ(why,
              QStringLiteral(
                  "这个登录用户还没有班级，不能上传成绩：请教练运行 aviluma-class login 为它指定班级。"));
    EXPECT_FALSE(room3.Check(&why, QStringLiteral("4班")));
    EXPECT_EQ(why,
              QStringLiteral("这个登录用户只能上传班级“3班”的成绩，本机的班级是“4班”：请检查班级名称。"));
    EXPECT_TRUE(room3.Check(&why, QStringLiteral("3班"))) << qPrintable(why);
    EXPECT_EQ(count(league), 2);
    // A coach who upgrades hears of the logins that now see nothing.
    QStringList classless;
    ASSERT_TRUE(admin.Init(QString(), &why, &classless)) << qPrintable(why);
    EXPECT_TRUE(classless.contains(QStringLiteral("stray")) && !classless.contains(QStringLiteral("room3")))
        << qPrintable(classless.join(QLatin1Char(',')));
}

// What no game can produce, sent by a class's own login, is refused with the server's reason; the
// server, not the PC, says when a game arrived; a name's bidirectional controls are taken out.
TEST_F(ClassServer, ARowNoGameCanProduceIsRefusedWithTheServersReason) {
    CClassConnection pc(m_settings.connection);
    QString why;
    ASSERT_TRUE(pc.Open(&why)) << qPrintable(why);
    QSqlQuery query(pc.Database());
    const QString attempts4 = QStringLiteral(
        R"('[{"attempt":1,"difficulty":1,"budget_ms":10000,"points":9},{"attempt":2,"difficulty":1,"budget_ms":10000,"points":9},
        {"attempt":3,"difficulty":1,"budget_ms":10000,"points":9},{"attempt":4,"difficulty":1,"budget_ms":10000,"points":0.5}]')");
    const std::pair<std::map<QString, QString>, const char*> absurd[] = {
        {{{QStringLiteral("received"), QStringLiteral("now() + interval '10 years'")}},
         "permission denied for table games"},
        {{{QStringLiteral("total"), QStringLiteral("-500")}}, "a total of -500 points"},
        {{{QStringLiteral("started"), QStringLiteral("'2099-01-01'")},
          {QStringLiteral("ended"), QStringLiteral("'2099-01-01 00:01'")}},
         "ahead of the server's clock"},
        {{{QStringLiteral("game_end"), QStringLiteral("'pwned'")}}, "not \"pwned\""},
        {{{QStringLiteral("play"), QStringLiteral("'pwned'")}}, "neither practice nor competition"},
        {{{QStringLiteral("result"), QStringLiteral("'pwned'")}}, "only a finished level game has a result"},
        {{{QStringLiteral("started"), QStringLiteral("now()")},
          {QStringLiteral("ended"), QStringLiteral("now() - interval '1 hour'")}},
         "a game ends after it starts"},
        {{{QStringLiteral("name"), QStringLiteral("repeat('x', 10000000)")}},
         "a name has at most 49 characters"},
        {{{QStringLiteral("total"), QStringLiteral("99")},
          {QStringLiteral("attempts"),
           QStringLiteral(R"('[{"attempt":1,"difficulty":1,"budget_ms":10000,"points":99.99}]')")},
          {QStringLiteral("result"), QStringLiteral("'failed'")}},
         "scores 0 to 10 points, not 99.99"},
        {{{QStringLiteral("attempts"), attempts4}}, "has no room for 4 attempts"},
        {{{QStringLiteral("mode"), QStringLiteral("'wild'")}}, "practice or competition, at level 0"},
    };
    for (const auto& [instead, reason] : absurd) {
        EXPECT_FALSE(query.exec(InsertGame(instead))) << reason;
        EXPECT_TRUE(query.lastError().databaseText().contains(QLatin1String(reason)))
            << reason << ": " << qPrintable(query.lastError().databaseText());
    }
    EXPECT_EQ(Count(), QStringLiteral("0"));
    ASSERT_TRUE(
        query.exec(InsertGame({{QStringLiteral("name"), QStringLiteral("'Ann' || chr(8238) || 'evil'")}})))
        << qPrintable(query.lastError().databaseText());
    EXPECT_EQ(Count(QStringLiteral("name || '|' || (received <= now())")), QStringLiteral("Annevil|true"));
}

// 50 games sent while the server is killed and started again at random moments: each arrives once,
// in the order played, and the outbox ends empty.
TEST_F(ClassServer, EveryGameArrivesOnceThroughKilledAndRestartedServers) {
    Queue(50);
    CClassSender sender(m_settings, {}, 20ms);
    std::mt19937 random(7);
    for (int kill = 0; kill < 5; ++kill) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
        s_server->Kill();
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        ASSERT_TRUE(s_server->Restart());
        sender.Wake();
    }
    ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 60s)) << OutboxFiles().size() << " left";
    EXPECT_EQ(Count(QStringLiteral("count(*) || '|' || count(DISTINCT id)")), QStringLiteral("50|50"));
    // Sent one at a time, oldest first: received in the order played.
    EXPECT_EQ(s_server
                  ->Psql(QStringLiteral("SELECT count(*) FROM (SELECT started < lag(started) OVER (ORDER BY "
                                        "received, started) AS back FROM games) s WHERE back"),
                         m_database)
                  .value_or(QStringLiteral("?")),
              QStringLiteral("0"));
}

// The server down for 20 games: the status says so and keeps them; once it is up they all arrive.
// Two senders on one outbox (two games started on one data folder) add none twice.
TEST_F(ClassServer, GamesWaitForAServerThatIsDownAndTwoSendersAddNoneTwice) {
    s_server->Stop();
    Queue(20);
    {
        CClassSender first(m_settings, {}, 20ms);
        CClassSender second(m_settings, {}, 20ms);
        ASSERT_TRUE(WaitUntil([&] { return !first.Status().lastError.isEmpty(); }, 20s));
        EXPECT_EQ(first.Status().waiting, 20);
        EXPECT_FALSE(first.Status().connected);
        EXPECT_EQ(first.Status().lastError, QStringLiteral("连不上服务器：请检查地址、端口和网络。"));
        EXPECT_EQ(OutboxFiles().size(), 20);
        ASSERT_TRUE(s_server->Restart());
        ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 60s));
        EXPECT_TRUE(WaitUntil(
            [&] { return first.Status().lastError.isEmpty() || second.Status().lastError.isEmpty(); }, 5s));
    }
    EXPECT_EQ(Count(QStringLiteral("count(*) || '|' || count(DISTINCT id)")), QStringLiteral("20|20"));
}

// A whole level through the main window while the server is stopped dead (SIGSTOP: connections
// taken, nothing answered): the game plays as ever, the class line says the game waits (never
// "connected"), and the game goes once the server runs again.
TEST_F(ClassServer, AStoppedServerHoldsUpNoPartOfALevelGame) {
    OffscreenApp();
    CUiThread::Attach();
    const auto detach = qScopeGuard([] { CUiThread::Detach(); });
    CSimulatedMachine machine(true);
    QString why;
    ASSERT_TRUE(WriteClassSettings(m_settings, &why)) << qPrintable(why);
    CAvilumaDlg main;
    main.ShowModeless();
    const auto classLine = [&] { return main.m_stcClass ? main.m_stcClass->text() : QString(); };
    CClassLink link([&main](const ClassStatus& status) { main.ShowClassStatus(status); }, 2s);
    ASSERT_TRUE(CUiThread::WaitFor([&] { return classLine() == QStringLiteral("班级：已连接"); }, 10s));

    s_server->Pause(true);
    const auto resume = qScopeGuard([] { s_server->Pause(false); });
    CSimDrone drone;
    ASSERT_TRUE(drone.Start());
    main.m_btnConnect->click();
    ASSERT_TRUE(CUiThread::WaitFor([&] { return main.m_link.State() == LinkState::Good; }, 10s));
    // The UI thread's longest stretch without a turn of its event loop, for the record.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    probe.start(5);
    bool passed = false;
    CModalPlayer player;
    player.When<CDlgMap>([](CDlgMap& map) { map.m_btnLevels[0]->click(); });
    player.When<CDlgRun>([&](CDlgRun& run) { run.m_btnStart->click(); });
    // Waited for from the event loop, so the probe sees the game's own stretches only.
    player.Then([&] { return !main.m_dlgMap.m_dlgRun.Playing(); },
                [&] {
                    passed = main.m_dlgMap.m_dlgRun.m_stcRecord[2]->Text() == kLevelPassedText;
                    main.m_dlgMap.m_dlgRun.m_btnClose->click();
                });
    player.When<CDlgMap>([](CDlgMap& map) { map.m_btnClose->click(); });
    main.m_btnLevel->click();
    probe.stop();
    std::printf("the UI thread's longest stretch while a level was played to a stopped server: %lld ms\n",
                static_cast<long long>(longest));
    EXPECT_TRUE(passed);
    EXPECT_EQ(OutboxFiles().size(), 1);
    EXPECT_TRUE(CUiThread::WaitFor([&] { return classLine() == QStringLiteral("班级：1 局等待上传"); }, 5s))
        << qPrintable(classLine());
    // The sender's call to the silent server is cut off: the line tells why on hover.
    EXPECT_TRUE(CUiThread::WaitFor([&] { return !main.m_stcClass->toolTip().isEmpty(); }, 10s))
        << qPrintable(classLine());
    // Readable there: dark letters on the hover's pale ground.
    QToolTip::showText(main.m_stcClass->mapToGlobal(QPoint(4, 4)), main.m_stcClass->toolTip(),
                       main.m_stcClass);
    const QWidgetList tops = QApplication::topLevelWidgets();
    const auto tip = std::find_if(tops.begin(), tops.end(),
                                  [](QWidget* w) { return w->inherits("QTipLabel") && w->isVisible(); });
    ASSERT_NE(tip, tops.end());
    const QImage hover = (*tip)->grab().toImage();
    int dark = 0;
    for (int y = 0; y < hover.height(); ++y)
        for (int x = 0; x < hover.width(); ++x)
            dark += qGray(hover.pixel(x, y)) < 96;
    EXPECT_GT(dark, 50);
    QToolTip::hideText();

    s_server->Pause(false);
    EXPECT_TRUE(CUiThread::WaitFor([&] { return classLine() == QStringLiteral("班级：已连接"); }, 30s))
        << qPrintable(classLine());
    EXPECT_EQ(Count(), QStringLiteral("1"));
    EXPECT_TRUE(OutboxFiles().isEmpty());
    main.Shutdown();
}

// "测试连接" against a server that takes the connection and then does not answer (the table the check
// reads is locked): the window goes on at once, hears the limit's answer, and closes without waiting.
TEST_F(ClassServer, TestingAConnectionNeverHoldsTheClassWindow) {
    OffscreenApp();
    CUiThread::Attach();
    const auto detach = qScopeGuard([] { CUiThread::Detach(); });
    QString why;
    ASSERT_TRUE(WriteClassSettings(m_settings, &why)) << qPrintable(why);
    CClassConnection admin(Admin());
    ASSERT_TRUE(admin.Open(&why)) << qPrintable(why);
    ASSERT_TRUE(admin.Database().transaction());
    ASSERT_TRUE(QSqlQuery(admin.Database())
                    .exec(QStringLiteral("LOCK TABLE schema_version IN ACCESS EXCLUSIVE MODE")));
    CClassChecks checks(1s);
    auto dialog = std::make_unique<CDlgClass>(checks);
    dialog->m_btnTest->click();
    EXPECT_EQ(dialog->m_stcResult->text(), QStringLiteral("正在连接……"));
    ASSERT_TRUE(CUiThread::WaitFor([&] { return dialog->m_btnTest->isEnabled(); }, 20s));
    EXPECT_EQ(dialog->m_stcResult->text(), QStringLiteral("服务器 1 秒没有回应。"));
    dialog->m_btnTest->click();
    dialog.reset(); // closed while its check waits: nothing waits for it
    EXPECT_EQ(checks.Running(), 1);
    admin.Database().rollback();
    ASSERT_TRUE(WaitUntil([&] { return checks.Running() == 0; }, 20s));
    CDlgClass again(checks);
    again.m_btnTest->click();
    ASSERT_TRUE(CUiThread::WaitFor([&] { return again.m_btnTest->isEnabled(); }, 20s));
    EXPECT_EQ(again.m_stcResult->text(), QStringLiteral("连接正常，可以上传成绩。"));
}

// A PC whose login (with a ';' in its name) is 4班's queued games as 3班: the line says what to do,
// nothing is sent or lost, and once its class is corrected they all go, once, as 4班's, through a
// connection limit that refuses the PC at first. Idle, the PC holds no connection.
TEST_F(ClassServer, ACorrectedClassSendsWhatWaitedAndAnIdlePcHoldsNoConnection) {
    QString why;
    {
        CClassConnection admin(Admin());
        ASSERT_TRUE(admin.Open(&why) &&
                    admin.AddClassLogin(QStringLiteral("room;4"), QStringLiteral("4班"), &why))
            << qPrintable(why);
    }
    ClassSettings settings{s_server->Connection(QStringLiteral("room;4"), m_database), QStringLiteral("3班"),
                           QStringLiteral("A07")};
    for (int n = 0; n < 3; ++n)
        ASSERT_FALSE(WriteOutboxGame(Game(n), settings, std::nullopt).isEmpty());
    std::mutex mutex;
    QString lastError;
    const auto onStatus = [&](const ClassStatus& status) {
        std::lock_guard lock(mutex);
        lastError = status.lastError;
    };
    const auto told = [&](const QString& part) {
        return WaitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return lastError.contains(part);
            },
            20s);
    };
    {
        CClassSender sender(settings, onStatus, 20ms);
        EXPECT_TRUE(told(QStringLiteral("“4班”")));
    }
    EXPECT_EQ(OutboxFiles().size(), 3);
    ASSERT_TRUE(s_server->Psql(QStringLiteral("ALTER ROLE \"room;4\" CONNECTION LIMIT 0"), m_database));
    settings.className = QStringLiteral("4班");
    CClassSender sender(settings, onStatus, 20ms);
    EXPECT_TRUE(told(QStringLiteral("服务器的连接数已满")));
    EXPECT_EQ(Count(), QStringLiteral("0"));
    ASSERT_TRUE(s_server->Psql(QStringLiteral("ALTER ROLE \"room;4\" CONNECTION LIMIT -1"), m_database));
    ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 30s));
    EXPECT_EQ(Count(QStringLiteral("count(*) FILTER (WHERE class = '4班') || '/' || count(*)")),
              QStringLiteral("3/3"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return s_server->Psql(
                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = 'room;4'")) ==
                   QStringLiteral("0");
        },
        10s));
}

// What a coach reads for the usual mistakes; nothing is sent and the outbox keeps the game.
TEST_F(ClassServer, WrongSettingsAreToldPlainlyAndTheGameWaits) {
    Queue(1);
    const std::optional<OutboxGame> queued =
        ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + OutboxFiles()[0]);
    ASSERT_TRUE(queued);
    QString why;
    CClassConnection noDatabase(
        s_server->Connection(QStringLiteral("room1"), QStringLiteral("no_such_class")));
    EXPECT_FALSE(noDatabase.Open(&why));
    EXPECT_EQ(why, QStringLiteral("服务器上没有这个数据库。"));
    CClassConnection noUser(s_server->Connection(QStringLiteral("nobody_here"), m_database));
    EXPECT_FALSE(noUser.Open(&why));
    EXPECT_EQ(why, QStringLiteral("服务器上没有这个用户。"));

    CClassConnection notOurs(
        s_server->Connection(QStringLiteral("aviluma_admin"), QStringLiteral("postgres")));
    ASSERT_TRUE(notOurs.Open(&why));
    EXPECT_EQ(notOurs.Send(*queued, &why), CClassConnection::Upload::Failed);
    EXPECT_EQ(why, QStringLiteral("这个数据库还没有为 Aviluma 设置：请教练运行 aviluma-class init。"));

    ASSERT_TRUE(s_server->Psql(
        QStringLiteral("INSERT INTO schema_version VALUES (%1, %1)").arg(kClassSchemaVersion + 1),
        m_database));
    CClassConnection newer(m_settings.connection);
    ASSERT_TRUE(newer.Open(&why));
    EXPECT_EQ(newer.Send(*queued, &why), CClassConnection::Upload::Failed);
    EXPECT_TRUE(why.contains(QStringLiteral("比本程序新"))) << qPrintable(why);
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(OutboxFiles().size(), 1);
}

// The coach's board: the same player on two PCs is one player, the period counts, a new game shows
// within a second of its arrival (LISTEN/NOTIFY), and the queries can use the indexes.
TEST_F(ClassServer, TheBoardFollowsNewGamesLiveAndCountsOnePlayerAcrossPcs) {
    QApplication& app = OffscreenApp();
    (void)app;
    QString why;
    const std::optional<Player> ann = AddPlayer(QStringLiteral("Ann"), &why);
    // Each seat a PC of its own: the game goes with that PC's seat, whatever its outbox file says.
    const auto queue = [&](GameRecord game, const QDateTime& started, const std::optional<Player>& player) {
        game.started = started;
        game.ended = started.addSecs(30);
        ASSERT_FALSE(WriteOutboxGame(game, m_settings, player).isEmpty());
    };
    const auto sendFrom = [&](const QString& seat) {
        ClassSettings settings = m_settings;
        settings.seat = seat;
        CClassSender sender(settings, {}, 20ms);
        ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 20s));
    };
    const QDateTime midnight = QDate::currentDate().startOfDay();
    const QDateTime aMinuteAgo = std::max(QDateTime::currentDateTime().addSecs(-60), midnight);
    queue(Game(9, 80), QDateTime::currentDateTime().addDays(-40), ann);
    queue(Game(9, 70), midnight.addSecs(-2 * 3600), ann);
    queue(Game(9, 40), aMinuteAgo, ann);
    sendFrom(QStringLiteral("A01"));
    queue(Game(9, 60), aMinuteAgo, ann); // the same student at another PC
    sendFrom(QStringLiteral("B02"));

    // No periodic refresh: only the server's notification can bring the new game. The coach's session
    // keeps its server's time zone, far from this PC's: today is still this PC's today.
    CUiThread::Attach();
    const auto detach = qScopeGuard([] { CUiThread::Detach(); });
    CBoardFeed feed(Coach() + QStringLiteral(" options='-c TimeZone=Pacific/Kiritimati'"),
                    m_settings.className, 0ms, 1s);
    // Waits for the refresh after the ones seen so far, on this thread as the window does.
    const auto refreshed = [&feed](int after) {
        return CUiThread::WaitFor([&] { return feed.Refreshes() > after; }, 10s);
    };
    feed.Start();
    ASSERT_TRUE(refreshed(0));
    ASSERT_EQ(feed.Data().levelBests.size(), 1u)
        << qPrintable(feed.LastError()); // today: one player, her best
    EXPECT_EQ(feed.Data().levelBests[0].player, QStringLiteral("Ann"));
    EXPECT_EQ(feed.Data().levelBests[0].total, 60);
    EXPECT_EQ(feed.Data().seatsSeen, (QStringList{QStringLiteral("A01"), QStringLiteral("B02")}));
    feed.SetPeriod(BoardPeriod::All);
    ASSERT_TRUE(refreshed(1));
    ASSERT_EQ(feed.Data().levelBests.size(), 1u);
    EXPECT_EQ(feed.Data().levelBests[0].total, 80);

    // A burst of the class's games is one refresh or two, not one for each game; other classes'
    // games are none of this board's business.
    const auto notify = [&](const QString& className, int times) {
        ASSERT_TRUE(s_server->Psql(
            QStringLiteral("SELECT count(pg_notify('aviluma_games', '%1')) FROM generate_series(1, %2)")
                .arg(className)
                .arg(times),
            m_database));
    };
    int changes = feed.Refreshes();
    notify(QStringLiteral("3班"), 600);
    ASSERT_TRUE(refreshed(changes));
    QTest::qWait(4 * static_cast<int>(CBoardFeed::kGap.count()));
    EXPECT_LE(feed.Refreshes(), changes + 2);
    changes = feed.Refreshes();
    notify(QStringLiteral("4班"), 50);
    QTest::qWait(4 * static_cast<int>(CBoardFeed::kGap.count()));
    EXPECT_EQ(feed.Refreshes(), changes);

    changes = feed.Refreshes();
    queue(Game(3, 33, GameMode::Wild), QDateTime::currentDateTime(), std::nullopt);
    QElapsedTimer shown;
    shown.start();
    ClassSettings c03 = m_settings;
    c03.seat = QStringLiteral("C03");
    CClassSender sender(c03, {}, 20ms);
    ASSERT_TRUE(CUiThread::WaitFor([&] { return !feed.Data().wildCompetition.empty(); }, 10s));
    EXPECT_GT(feed.Refreshes(), changes);
    EXPECT_EQ(feed.Data().wildCompetition[0].player, QStringLiteral("C03")); // no player, no name: the seat
    EXPECT_EQ(feed.Data().recent.front().mode, QStringLiteral("wild"));
    std::printf("a new game on the board after %lld ms\n", static_cast<long long>(shown.elapsed()));

    // As a PC's login, through the row-level security of its class.
    const QString plan =
        s_server
            ->Psql(
                QStringLiteral("SET ROLE room1; SET enable_seqscan = off; EXPLAIN SELECT * FROM games WHERE "
                               "class = '3班' AND mode = 'wild' AND level = 0 ORDER BY total DESC LIMIT 10"),
                m_database)
            .value_or(QString());
    // With sequential scans priced out, a plan still scanning the table has no index to use.
    EXPECT_TRUE(plan.contains(QLatin1String("Index")) && !plan.contains(QLatin1String("Seq Scan")))
        << qPrintable(plan);
    const QByteArray csv = BoardCsv(feed.Data());
    EXPECT_TRUE(
        csv.startsWith(SheetBytes(QStringLiteral("榜单,关卡,玩家,总分,座位,开始时间,方式,结束方式"))));
    EXPECT_TRUE(csv.contains(SheetBytes(QStringLiteral("狂野模式比赛前十,,C03,33,C03,")).chopped(2)));

    // A server that stops answering holds up the feed's thread for the limit, never the window's;
    // the board comes back by itself.
    s_server->Pause(true);
    auto resume = qScopeGuard([] { s_server->Pause(false); });
    changes = feed.Refreshes();
    feed.Refresh();
    EXPECT_EQ(feed.LastError(), QString()); // the window's thread goes on at once
    ASSERT_TRUE(refreshed(changes));
    EXPECT_EQ(feed.LastError(), QStringLiteral("服务器 1 秒没有回应。"));
    resume.dismiss();
    s_server->Pause(false);
    feed.Refresh();
    EXPECT_TRUE(CUiThread::WaitFor([&] { return feed.LastError().isEmpty(); }, 20s))
        << qPrintable(feed.LastError());
    EXPECT_EQ(feed.Data().wildCompetition.size(), 1u);
    // The whole period's games, read on the feed's thread too.
    std::optional<QByteArray> exported;
    feed.ExportGames([&](std::optional<QByteArray> sheet, const QString&) { exported = std::move(sheet); });
    ASSERT_TRUE(CUiThread::WaitFor([&] { return exported.has_value(); }, 10s));
    EXPECT_EQ(exported->count('\n'), 6);
    // A class named with a slash exports beside the others, not into a folder of its name.
    EXPECT_EQ(BoardSheetPath(QStringLiteral("/home/coach"), QStringLiteral("班级成绩榜"),
                             QStringLiteral("初二/3班"), QDateTime(QDate(2026, 12, 9), QTime(8, 5))),
              QStringLiteral("/home/coach/班级成绩榜-初二-3班-2026-12-09-08-05-00.csv"));

    // All the games of a period, one line each, in the order played.
    CClassConnection coach(Coach() + QStringLiteral(" options='-c TimeZone=Pacific/Kiritimati'"));
    ASSERT_TRUE(coach.Open(&why));
    const std::optional<QByteArray> today = GamesCsv(coach, m_settings.className, BoardPeriod::Today, &why);
    ASSERT_TRUE(today) << qPrintable(why);
    const QList<QByteArray> lines = today->split('\n');
    ASSERT_EQ(lines.size(), 5); // the header, three games, and the end of the last line
    EXPECT_TRUE(lines[0].startsWith(
        SheetBytes(QStringLiteral("编号,座位,玩家,姓名,模式,关卡,方式,开始时间")).chopped(2)));
    EXPECT_TRUE(today->contains(SheetBytes(QStringLiteral(",A01,Ann,,闯关,10,,")).chopped(2)));
    EXPECT_TRUE(today->contains(SheetBytes(QStringLiteral(",B02,Ann,,闯关,10,,")).chopped(2)));
    EXPECT_TRUE(today->contains(SheetBytes(QStringLiteral(",完成,通过,60,20.1 20.1 20.1,")).chopped(2)));
    EXPECT_EQ(GamesCsv(coach, m_settings.className, BoardPeriod::All, &why)->count('\n'), 6);
}

// The board counts what the game counts: a level's best from passed games only, the top tens of
// finished games, practice apart from competition, within the period on both sides; a game that lost
// its drone or was closed shows among the recent games only, marked so.
TEST_F(ClassServer, TheBoardCountsWhatTheGameCounts) {
    const QDateTime now =
        std::max(QDateTime::currentDateTime().addSecs(-120), QDate::currentDate().startOfDay());
    const auto queue = [&](GameRecord game, const std::function<void(GameRecord&)>& change = {}) {
        game.started = now;
        game.ended = now.addSecs(30);
        if (change)
            change(game);
        ASSERT_FALSE(WriteOutboxGame(game, m_settings, std::nullopt).isEmpty());
    };
    const auto ending = [](GameEnd end, std::optional<bool> passed) {
        return [end, passed](GameRecord& game) {
            game.end = end;
            game.passed = passed;
            game.attempts.back().points = 0.0f; // cut short, or failed
            game.total = static_cast<int>(game.attempts[0].points + game.attempts[1].points);
        };
    };
    queue(Game(0, 27), ending(GameEnd::LinkLost, std::nullopt)); // level 1, two attempts scored
    queue(Game(9, 600), ending(GameEnd::Finished, false));       // level 10 failed at its third
    queue(Game(2, 85));                                          // level 3 passed
    queue(Game(2, 80));                                          // and not as well
    queue(Game(0, 33, GameMode::Wild));
    queue(Game(0, 40, GameMode::Wild));
    queue(Game(0, 50, GameMode::Wild), [](GameRecord& game) { game.playType = PlayType::Practice; });
    queue(Game(0, 600, GameMode::Endless), [](GameRecord& game) { game.end = GameEnd::Closed; });
    {
        CClassSender sender(m_settings, {}, 20ms);
        ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 20s));
    }
    // A game a day ahead (a PC clock the server once took): tomorrow's, not today's.
    ASSERT_TRUE(s_server->Psql(
        QStringLiteral("SET session_replication_role = replica; ") +
            InsertGame({{QStringLiteral("started"), QStringLiteral("now() + interval '1 day'")},
                        {QStringLiteral("ended"), QStringLiteral("now() + interval '1 day'")},
                        {QStringLiteral("level"), QStringLiteral("1")}}),
        m_database));
    EXPECT_EQ(Count(), QStringLiteral("9"));
    CClassConnection coach(Coach());
    QString why;
    ASSERT_TRUE(coach.Open(&why)) << qPrintable(why);
    const std::optional<BoardData> board = ReadBoard(coach, m_settings.className, BoardPeriod::Today, &why);
    ASSERT_TRUE(board) << qPrintable(why);
    const auto totals = [](const std::vector<BoardEntry>& entries) {
        QStringList list;
        for (const BoardEntry& e : entries)
            list << QStringLiteral("%1:%2:%3").arg(e.level).arg(e.total).arg(e.end);
        return list.join(QLatin1Char(' '));
    };
    EXPECT_EQ(totals(board->levelBests), QStringLiteral("3:85:finished"));
    EXPECT_EQ(totals(board->wildCompetition), QStringLiteral("0:40:finished 0:33:finished"));
    EXPECT_EQ(totals(board->wildPractice), QStringLiteral("0:50:finished"));
    EXPECT_EQ(totals(board->endlessCompetition), QString());
    QStringList recent = totals(board->recent).split(QLatin1Char(' '));
    recent.sort();
    EXPECT_EQ(recent.join(QLatin1Char(' ')),
              QStringLiteral(
                  "0:33:finished 0:40:finished 0:50:finished 0:600:closed 10:400:finished 1:18:link-lost "
                  "3:80:finished 3:85:finished"));
    EXPECT_TRUE(BoardCsv(*board).contains(SheetBytes(QStringLiteral(",18,A07,")).chopped(2)));
    EXPECT_TRUE(BoardCsv(*board).contains(SheetBytes(QStringLiteral(",,连接中断")).chopped(2)));
    // The same board from the games as they arrived, as a live board reads them between its whole
    // reads: all of them at once, then again (a game merged twice changes nothing).
    BoardData changes;
    QDateTime since;
    ASSERT_TRUE(ReadBoardChanges(coach, m_settings.className, BoardPeriod::Today, changes, since, &why))
        << qPrintable(why);
    ASSERT_TRUE(ReadBoardChanges(coach, m_settings.className, BoardPeriod::Today, changes, since, &why));
    EXPECT_TRUE(changes == *board) << qPrintable(totals(changes.levelBests) + QStringLiteral(" / ") +
                                                 totals(changes.recent));
}

// The outbox is the player's own (0700, whatever the umask); a file in it goes as this PC's game (its
// class, its seat, its player by their name of today), and one no player of this PC flew, or another
// account's, is set aside and told, never sent.
TEST_F(ClassServer, EveryQueuedGameGoesAsThisPcsAndAForgedOneIsSetAside) {
    QString why;
    const std::optional<Player> ann = AddPlayer(QStringLiteral("Ann"), &why);
    ASSERT_TRUE(ann) << qPrintable(why);
    const mode_t umaskBefore = umask(0);
    Queue(1, 0, ann);
    umask(umaskBefore);
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(OutboxFolder()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ASSERT_TRUE(RenamePlayer(*ann, QStringLiteral("Anne"), &why)) << qPrintable(why);
    // Files that name another class and seat, with no player and with a stranger.
    const auto forge = [](const QString& name, const QString& player) {
        const QJsonObject head{{QStringLiteral("outbox"), 1},
                               {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {QStringLiteral("class"), QStringLiteral("4班")},
                               {QStringLiteral("seat"), QStringLiteral("Z99")},
                               {QStringLiteral("pc_player"), player}};
        QFile file(OutboxFolder() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n' + GameRecordBytes(Game(4)));
        return file.fileName();
    };
    forge(QStringLiteral("9000000000001-a.jsonl"), QString());
    if (geteuid() == 0) { // another account's file in the folder: only root can make one here
        const QString theirs = forge(QStringLiteral("9000000000002-b.jsonl"), QString());
        ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    }
    forge(QStringLiteral("9000000000003-c.jsonl"), QStringLiteral("Mallory"));
    chmod(QFile::encodeName(OutboxFolder()).constData(), 0777);
    std::mutex mutex;
    ClassStatus last;
    {
        CClassSender sender(
            m_settings,
            [&](const ClassStatus& status) {
                std::lock_guard lock(mutex);
                last = status;
            },
            20ms);
        ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 20s));
    }
    EXPECT_EQ(
        s_server
            ->Psql(QStringLiteral("SELECT string_agg(class || '|' || seat || '|' || player, ' ' ORDER BY "
                                  "player DESC) FROM games"),
                   m_database)
            .value_or(QString()),
        QStringLiteral("3班|A07|Anne 3班|A07|"));
    ASSERT_EQ(stat(QFile::encodeName(OutboxFolder()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const int setAside = geteuid() == 0 ? 2 : 1;
    EXPECT_EQ(CountRefusedOutboxGames(), setAside);
    std::lock_guard lock(mutex);
    EXPECT_EQ(last.setAside, setAside);
    EXPECT_EQ(last.lastSetAside, QStringLiteral("本机没有玩家“Mallory”，这局不是本机的成绩"));
    EXPECT_TRUE(ClassStatusText(last).endsWith(QStringLiteral("，%1 局无法上传").arg(setAside)))
        << qPrintable(ClassStatusText(last));
}

// A database made by the first release, holding games and a removed one, upgraded one step at a time
// to today's schema: the games stay, the removed one stays removed, a game in the future is brought
// back to now. A database of a later version that still takes this game's writes is used; one that
// does not is refused. A step that fails leaves the steps before it made.
TEST_F(ClassServer, AFirstReleaseDatabaseUpgradesStepByStep) {
    const QString old = NewDatabase();
    QString why;
    {
        CClassConnection admin(Admin(old));
        ASSERT_TRUE(admin.Open(&why));
        ASSERT_TRUE(admin.Init(QString(), &why, nullptr, 1)) << qPrintable(why);
    }
    const QString attempts = QStringLiteral(R"('[{"attempt":1,"difficulty":1,"budget_ms":10000,"points":9},
        {"attempt":2,"difficulty":1,"budget_ms":10000,"points":9},{"attempt":3,"difficulty":1,"budget_ms":10000,"points":9.5}]')");
    ASSERT_TRUE(s_server->Psql(
        QStringLiteral(
            "INSERT INTO games (id, class, mode, level, started, ended, game_end, result, total, attempts, "
            "received) VALUES "
            "('11111111-1111-4111-8111-111111111111', '3班', 'level', 1, now(), now(), 'finished', 'passed', "
            "27, %1, now()), "
            "('22222222-2222-4222-8222-222222222222', '3班', 'level', 1, now(), now(), 'finished', 'passed', "
            "27, %1, "
            "now() + interval '10 years'); "
            "INSERT INTO removed_games (game, reason) SELECT to_jsonb(g), 'wrong seat' FROM games g "
            "WHERE id = '11111111-1111-4111-8111-111111111111'; "
            "DELETE FROM games WHERE id = '11111111-1111-4111-8111-111111111111'")
            .arg(attempts),
        old));
    CClassConnection admin(Admin(old));
    ASSERT_TRUE(admin.Open(&why));
    ASSERT_TRUE(admin.Init(QStringLiteral("coach"), &why)) << qPrintable(why);
    ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("room1"), QStringLiteral("3班"), &why)) << qPrintable(why);
    EXPECT_EQ(
        s_server->Psql(QStringLiteral("SELECT string_agg(version || ':' || compatible, ' ' ORDER BY version) "
                                      "FROM schema_version"),
                       old),
        QStringLiteral("1:1 2:2 3:3 4:3"));
    EXPECT_EQ(s_server->Psql(
                  QStringLiteral("SELECT count(*) || '|' || bool_and(received <= now()) FROM games"), old),
              QStringLiteral("1|true"));
    // The removed game, sent again by its PC: skipped.
    CClassConnection pc(s_server->Connection(QStringLiteral("room1"), old));
    ASSERT_TRUE(pc.Open(&why) && pc.Check(&why, QStringLiteral("3班"))) << qPrintable(why);
    QSqlQuery query(pc.Database());
    ASSERT_TRUE(query.exec(
        InsertGame({{QStringLiteral("id"), QStringLiteral("'11111111-1111-4111-8111-111111111111'")}})))
        << qPrintable(query.lastError().databaseText());
    EXPECT_EQ(s_server->Psql(QStringLiteral("SELECT count(*) FROM games"), old), QStringLiteral("1"));

    ASSERT_TRUE(s_server->Psql(QStringLiteral("INSERT INTO schema_version VALUES (%1, %2)")
                                   .arg(kClassSchemaVersion + 1)
                                   .arg(kClassSchemaVersion),
                               old));
    CClassConnection later(s_server->Connection(QStringLiteral("room1"), old));
    ASSERT_TRUE(later.Open(&why));
    EXPECT_TRUE(later.Check(&why, QStringLiteral("3班"))) << qPrintable(why);
    ASSERT_TRUE(s_server->Psql(
        QStringLiteral("INSERT INTO schema_version VALUES (%1, %1)").arg(kClassSchemaVersion + 2), old));
    CClassConnection newer(s_server->Connection(QStringLiteral("room1"), old));
    ASSERT_TRUE(newer.Open(&why));
    EXPECT_FALSE(newer.Check(&why));
    EXPECT_EQ(why,
              QStringLiteral("服务器的版本（%1）比本程序新：请更新 Aviluma。").arg(kClassSchemaVersion + 2));

    // A step in its own transaction, each statement on its own: the second step fails on a function
    // in the way of one of its later statements, says so, and the first step stays made.
    const QString blocked = NewDatabase();
    ASSERT_TRUE(s_server->Psql(
        QStringLiteral("CREATE FUNCTION aviluma_skip_removed() RETURNS int LANGUAGE sql AS 'SELECT 1'"),
        blocked));
    CClassConnection again(Admin(blocked));
    ASSERT_TRUE(again.Open(&why));
    EXPECT_FALSE(again.Init(QString(), &why));
    EXPECT_TRUE(why.contains(QLatin1String("function \"aviluma_skip_removed\" already exists")))
        << qPrintable(why);
    EXPECT_EQ(s_server->Psql(QStringLiteral("SELECT max(version) FROM schema_version"), blocked),
              QStringLiteral("1"));
}

// The lower-level set-up of the README through the program itself: the coach's everyday login cannot
// make the schema (it says so in the server's words, and who can); the server's administrator makes it
// and a class's login; the login sends for its class only, and the coach reads the board.
TEST_F(ClassServer, InitAndLoginSetAServerUpThroughTheProgram) {
    const QString league = NewDatabase();
    const auto run = [](const QStringList& arguments, QString* output) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(AVILUMA_CLASS_PROGRAM),
                   arguments + QStringList{QStringLiteral("--lang"), QStringLiteral("en")});
        tool.waitForFinished(60000);
        *output = QString::fromUtf8(tool.readAll());
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    const QString admin = Admin(league);
    const QString coach = s_server->Connection(QStringLiteral("coach"), league);
    const QString room5 = s_server->Connection(QStringLiteral("room5"), league);
    QString output;
    EXPECT_EQ(run({QStringLiteral("init"), coach}, &output), 1);
    EXPECT_TRUE(output.contains(QLatin1String("permission denied for schema public")) &&
                output.contains(QLatin1String("sudo -u postgres aviluma-class init")))
        << qPrintable(output);
    EXPECT_EQ(
        run({QStringLiteral("init"), admin, QStringLiteral("--coach"), QStringLiteral("coach")}, &output), 0)
        << qPrintable(output);
    EXPECT_EQ(run({QStringLiteral("login"), admin, QStringLiteral("--login"), QStringLiteral("room5"),
                   QStringLiteral("--class"), QStringLiteral("5班")},
                  &output),
              0)
        << qPrintable(output);
    EXPECT_TRUE(output.contains(QLatin1String("sudo -u postgres psql -c '\\password room5'")))
        << qPrintable(output);
    EXPECT_EQ(
        run({QStringLiteral("check"), room5, QStringLiteral("--class"), QStringLiteral("5班")}, &output), 0)
        << qPrintable(output);
    EXPECT_EQ(
        run({QStringLiteral("check"), room5, QStringLiteral("--class"), QStringLiteral("6班")}, &output), 1);
    EXPECT_EQ(
        run({QStringLiteral("export"), coach, QStringLiteral("--class"), QStringLiteral("5班")}, &output), 0)
        << qPrintable(output);
}

// The room's subnet as pg_hba.conf takes it (host bits cleared), anything else refused before it gets
// there; this machine's own address in it, none in a subnet it has no interface in.
TEST(ClassSetup, SubnetsReadAsPgHbaTakesThemAndFindThisMachinesAddress) {
    const std::vector<std::pair<QString, QString>> subnets{{QStringLiteral("192.168.10.7/24"), QStringLiteral("192.168.10.0/24")},
                                                           {QStringLiteral(" 10.1.2.3/8 "), QStringLiteral("10.0.0.0/8")},
                                                           {QStringLiteral("172.16.5.4/20"), QStringLiteral("172.16.0.0/20")},
                                                           {QStringLiteral("fd00::1/64"), QStringLiteral("fd00::/64")},
                                                           {QStringLiteral("0.0.0.0/0"), QStringLiteral("0.0.0.0/0")}};
    for (const auto& [text, canonical] : subnets) {
        const std::optional<Subnet> subnet = ParseSubnet(text);
        ASSERT_TRUE(subnet) << qPrintable(text);
        EXPECT_EQ(subnet->Text(), canonical);
    }
    for (const char* wrong : {"192.168.10.0", "192.168.10/24", "192.168.10.0/33", "fd00::/129", "room/24", "1.2.3.4/-1", ""})
        EXPECT_FALSE(ParseSubnet(QLatin1String(wrong))) << wrong;
    EXPECT_EQ(AddressIn(*ParseSubnet(QStringLiteral("127.0.0.0/8"))), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(AddressIn(*ParseSubnet(QStringLiteral("240.0.0.0/4"))), QString()); // reserved, on no interface
}

// Games queued in one millisecond go in the order they were played, whatever name was planted among
// them; a game that cannot be queued (a full disk) is told, not lost in a log.
TEST(ClassOutbox, GamesQueuedInOneMillisecondKeepTheirOrderAndAFailureIsTold) {
    CProgramFolder folder;
    SetLocalTimeSource([] { return QDateTime(QDate(2026, 12, 9), QTime(10, 0)); });
    const auto realClock = qScopeGuard([] { SetLocalTimeSource({}); });
    const ClassSettings settings{QStringLiteral("host=x"), QStringLiteral("3班"), {}};
    OutboxFiles();                                                         // makes the folder
    const QString planted = QStringLiteral("9223372036854775807-x.jsonl"); // leaves no later number
    QFile(OutboxFolder() + QLatin1Char('/') + planted).open(QIODevice::WriteOnly);
    QStringList queued, read;
    for (int n = 0; n < 20; ++n)
        queued << ReadOutboxGame(WriteOutboxGame(Game(n), settings, std::nullopt))->id;
    for (const QString& name : OutboxFiles())
        if (name != planted)
            read << ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + name)->id;
    EXPECT_EQ(read, queued);

    CSmallDisk disk(OutboxFolder(), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << "no small disk can be mounted here";
    QStringList told;
    SetSaveFailureListener(
        [&](const QString& path, int error, bool) { told << path + QString::number(error); });
    const auto quiet = qScopeGuard([] { SetSaveFailureListener({}); });
    disk.Fill();
    EXPECT_TRUE(WriteOutboxGame(Game(21), settings, std::nullopt).isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(OutboxFolder()) && told[0].endsWith(QString::number(ENOSPC)))
        << qPrintable(told[0]);
}

// A server that stays away is tried again after one second, then twice as long each time, never
// more than a minute apart.
TEST(ClassSenderRetries, BackOffToAMinute) {
    CProgramFolder folder;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close(); // nothing listens there now: every connection is refused at once
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> waits;
    CClassSender sender(
        {QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=y").arg(port), QStringLiteral("3班"), {}}, {},
        CClassSender::kFirstRetry, CClassSender::kCallLimit, [&](std::chrono::milliseconds wait) {
            std::lock_guard lock(mutex);
            waits.push_back(wait);
        });
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return waits.size() >= 9;
        },
        30s));
    sender.Stop();
    std::lock_guard lock(mutex);
    waits.resize(9);
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
}

// What window shows in words, in each of its layouts: its title, labels, buttons, boxes, lists and
// table heads, and the names a screen reader reads for its controls. A control without a name goes to
// unnamed.
QStringList ShownTexts(QWidget& window, QStringList* unnamed) {
    QStringList texts{window.windowTitle()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The parts of a spin box, a list or a table are not controls of their own.
        if (qobject_cast<QScrollBar*>(widget) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QAbstractItemView*>(widget->parentWidget()) != nullptr)
            continue;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* box = qobject_cast<QGroupBox*>(widget))
            texts << box->title();
        if (const auto* list = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        if (const auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << edit->placeholderText();
        if (const auto* table = qobject_cast<QTableWidget*>(widget))
            for (int column = 0; column < table->columnCount(); ++column)
                texts << table->horizontalHeaderItem(column)->text();
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
            qobject_cast<QLineEdit*>(widget) || qobject_cast<QTableWidget*>(widget)) {
            const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
            if (name.trimmed().isEmpty())
                *unnamed << QStringLiteral("%1 in %2")
                                .arg(QLatin1String(widget->metaObject()->className()), window.windowTitle());
            texts << name;
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The coach's board, the class dialog and the simulated drone's window read English with the English
// translation, their controls named for a screen reader in English too; in Chinese they keep their
// source texts byte for byte.
TEST(ClassWindows, ReadEnglishWithTheTranslationAndTheSourceTextsInChinese) {
    QApplication& app = OffscreenApp();
    (void)app;
    CProgramFolder folder;
    const auto removeLanguage = qScopeGuard([] { RemoveLanguage(); });
    const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const Language language : {Language::English, Language::Chinese}) {
        SCOPED_TRACE(qPrintable(LanguageCode(language)));
        ASSERT_TRUE(InstallLanguage(language));
        CBoardFeed feed(QString(), QStringLiteral("7B"), 0ms);
        const std::unique_ptr<QWidget> board = MakeBoardWindow(feed);
        board->resize(1280, 720);
        board->show();
        CClassChecks checks;
        CDlgClass classroom(checks);
        classroom.show();
        CSimDrone drone(SimOptions{.bRegister = false});
        CFlightLoop loop(drone, 1);
        CDroneWindow pilot(drone, loop, folder.FilePath(QStringLiteral("drone.cfg")));
        pilot.show();
        QStringList unnamed;
        QStringList texts;
        for (QWidget* window : std::initializer_list<QWidget*>{board.get(), &classroom, &pilot})
            texts << ShownTexts(*window, &unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QLatin1Char('\n')));
        EXPECT_EQ(board->width(), 1280); // nothing asks for more room than the board's usual size
        // The drone's window beside the game: at full size on a wide screen, compact on a small one.
        EXPECT_FALSE(
            PlaceDroneWindow(QRect(0, 0, 1920, 1048), pilot.FullSize(), pilot.CompactSize()).compact);
        QRect game(QPoint(), kFullWindowSize);
        game.moveCenter(QRect(0, 0, 1366, 736).center());
        EXPECT_FALSE(PlaceDroneWindow(QRect(0, 0, 1366, 736), pilot.FullSize(), pilot.CompactSize())
                         .frame.intersects(game));
        if (language == Language::English) {
            EXPECT_TRUE(texts.filter(chinese).isEmpty())
                << qPrintable(texts.filter(chinese).join(QLatin1Char('\n')));
            EXPECT_EQ(board->windowTitle(), QStringLiteral("Aviluma—Class board: 7B"));
            EXPECT_EQ(classroom.windowTitle(), QStringLiteral("Class"));
            EXPECT_EQ(pilot.windowTitle(), QStringLiteral("Aviluma simulated drone"));
            EXPECT_EQ(ClassErrorText(QStringLiteral("FATAL:  database \"x\" does not exist")),
                      QStringLiteral("The server has no such database."));
        } else {
            EXPECT_EQ(board->windowTitle().toUtf8(), QByteArray("Aviluma—班级成绩榜：7B"));
            EXPECT_EQ(classroom.windowTitle().toUtf8(), QByteArray("班级"));
            EXPECT_EQ(pilot.windowTitle().toUtf8(), QByteArray("Aviluma 模拟无人机"));
            EXPECT_TRUE(texts.contains(QStringLiteral("正在连接……"))); // before the board's first answer
            EXPECT_TRUE(texts.contains(QStringLiteral("测试连接(&T)")));
        }
    }
}

} // namespace
