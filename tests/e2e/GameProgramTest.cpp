#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The game as a player starts it, twice: the second start hands over to the first and ends, so two
// games never write over each other's records. A stop signal ends the first through its normal way out.
TEST(GameProgram, ASecondStartHandsOverToTheRunningGame) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path()); // QTemporaryDir makes it 0700
    QProcess first, second;
    for (QProcess* game : {&first, &second}) {
        game->setProcessEnvironment(environment);
        game->setProcessChannelMode(QProcess::MergedChannels);
    }
    first.start(QStringLiteral(AVILUMA_GAME_PROGRAM), QStringList());
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(
        WaitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("aviluma/aviluma.lock"))); }, 10s));

    second.start(QStringLiteral(AVILUMA_GAME_PROGRAM), QStringList());
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));
    EXPECT_EQ(first.state(), QProcess::Running);

    ASSERT_TRUE(SignalStarted(first, SIGTERM));
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // The player's own folders, since nothing beside the build's program is theirs.
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("Documents/Aviluma"))).exists());
}

// Practice from the menu's entry: the game starts the simulated drone beside itself (it lists itself
// in the player's device registry) and ends it when the game ends.
TEST(GameProgram, PractiseWithTheSimulatedDroneStartsItAndEndsItWithTheGame) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess game;
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.start(QStringLiteral(AVILUMA_GAME_PROGRAM), {QStringLiteral("--simulated-drone")});
    ASSERT_TRUE(game.waitForStarted());
    const QDir registry(home.filePath(QStringLiteral("aviluma-devices")));
    const auto listed = [&] { return !registry.entryList(QDir::Files).isEmpty(); };
    ASSERT_TRUE(WaitUntil(listed, 20s)) << game.readAll().constData();
    // An entry is named by its process; a drone stopped the hard way (slow to end when asked) leaves
    // its entry for the next listing to clear, so the process is what must be gone.
    const QString entry = registry.entryList(QDir::Files).first();
    const QString stat = QStringLiteral("/proc/%1/stat").arg(entry.section(QLatin1Char('-'), 0, 0).toInt());
    const auto droneRuns = [&] {
        QFile file(stat);
        return file.open(QIODevice::ReadOnly) && !file.readAll().contains(") Z ");
    };
    ASSERT_TRUE(droneRuns()) << qPrintable(entry);

    ASSERT_TRUE(SignalStarted(game, SIGTERM));
    ASSERT_TRUE(game.waitForFinished(10000));
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !droneRuns(); }, 5s)) << "the simulated drone outlived the game";
}

// A process that never started has no id: signalling it reaches nobody, least of all this program's
// own process group (kill(0, …)), which holds ctest and whatever started it.
TEST(GameProgram, AProcessThatNeverStartedIsSignalledToNobody) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0); // a group of its own: a fault ends this child only
        QProcess never;
        _exit(SignalStarted(never, SIGTERM) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signalled, or its group was";
}

// Two accounts playing from one data folder (a shared --data-dir, a portable copy's Data/) never run
// two games on it: the second is told who holds it and does not start. The first cleans up what
// interrupted writes left in every folder it writes, history/ and outbox/ too.
TEST(GameProgram, ASecondAccountOnTheSameDataFolderIsToldAndDoesNotStart) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a second account";
    // A build inside a folder only its owner may enter (a home of mode 0700) is out of the second
    // account's reach: nothing to try then.
    if (RunAsOrdinaryUser([] { return access(AVILUMA_GAME_PROGRAM, X_OK) == 0 ? 0 : 1; }) != 0)
        GTEST_SKIP() << "the second account (uid 65534) cannot run " << AVILUMA_GAME_PROGRAM;
    QTemporaryDir shared, home, otherHome;
    ASSERT_EQ(chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    ASSERT_EQ(chown(QFile::encodeName(otherHome.path()).constData(), 65534, 65534), 0);
    const QStringList leftovers = {QStringLiteral("Data/.system.cfg.aviluma-tmp-a1B2c3"),
                                   QStringLiteral("Data/history/.x.1.jsonl.aviluma-tmp-d4E5f6"),
                                   QStringLiteral("Record/.y.csv.aviluma-tmp-g7H8i9"),
                                   QStringLiteral("Data/outbox/.1-z.jsonl.aviluma-tmp-j0K1l2")};
    for (const QString& leftover : leftovers) {
        QDir().mkpath(QFileInfo(shared.filePath(leftover)).absolutePath());
        QFile(shared.filePath(leftover)).open(QIODevice::WriteOnly);
    }
    const QStringList arguments = {QStringLiteral("--data-dir"), shared.path()};
    QProcess first, second;
    for (auto [game, folder] : {std::pair{&first, &home}, std::pair{&second, &otherHome}}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), folder->path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder->path());
        game->setProcessEnvironment(environment);
        game->setProcessChannelMode(QProcess::MergedChannels);
    }
    second.setChildProcessModifier([] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(126);
    });
    first.start(QStringLiteral(AVILUMA_GAME_PROGRAM), arguments);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(
        WaitUntil([&] { return QFile::exists(shared.filePath(QStringLiteral("Data/aviluma.lock"))); }, 10s));
    EXPECT_TRUE(WaitUntil([&] {
        return std::none_of(leftovers.begin(), leftovers.end(), [&](const QString& leftover) {
            return QFile::exists(shared.filePath(leftover));
        });
    }));

    second.start(QStringLiteral(AVILUMA_GAME_PROGRAM), arguments);
    QByteArray said;
    EXPECT_TRUE(WaitUntil(
        [&] {
            second.waitForReadyRead(100);
            said += second.readAll();
            return said.contains("is in use by another game (user root, process " +
                                 QByteArray::number(first.processId()) + ")");
        },
        10s))
        << said.constData();
    ASSERT_TRUE(SignalStarted(second, SIGTERM)); // its message waits for a player
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    ASSERT_TRUE(SignalStarted(first, SIGTERM));
    ASSERT_TRUE(first.waitForFinished(10000));
}

// Pipes and links another account planted in a shared data folder neither hang nor flood the start:
// each is set aside, and the start says which.
TEST(GameProgram, PlantedPipesAndLinksAreSetAsideAndTold) {
    QTemporaryDir shared;
    const QString data = shared.filePath(QStringLiteral("Data"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(chmod(QFile::encodeName(data).constData(), 0777), 0);
    for (const char* pipe : {"players.cfg", "language.cfg"})
        ASSERT_EQ(mkfifo(QFile::encodeName(data + QLatin1Char('/') + QLatin1String(pipe)).constData(), 0666),
                  0);
    for (const char* link : {"system.cfg", "class.cfg"})
        ASSERT_EQ(symlink("/dev/zero",
                          QFile::encodeName(data + QLatin1Char('/') + QLatin1String(link)).constData()),
                  0);
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), shared.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared.path());
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.start(QStringLiteral(AVILUMA_GAME_PROGRAM), {QStringLiteral("--data-dir"), shared.path()});
    ASSERT_TRUE(game.waitForStarted());
    QByteArray said;
    EXPECT_TRUE(WaitUntil(
        [&] {
            game.waitForReadyRead(100);
            said += game.readAll();
            return said.contains("set aside:") && said.contains("players.cfg") &&
                   said.contains("language.cfg") && said.contains("system.cfg") && said.contains("class.cfg");
        },
        10s))
        << said.constData();
    ASSERT_TRUE(SignalStarted(game, SIGTERM)); // its message waits for a player
    ASSERT_TRUE(game.waitForFinished(10000));
}

// A password given with --class-server is refused, and goes nowhere: neither into class.cfg nor any
// other file of the data folder.
TEST(GameProgram, AClassServerWithAPasswordIsRefusedAndNothingIsSaved) {
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")); // it would start
    environment.insert(QStringLiteral("HOME"), data.path());
    for (const QString& connection :
         {QStringLiteral("host=10.0.0.2 dbname=league user=room1 password=Xyzzy42"),
          QStringLiteral("postgresql://room1:Xyzzy42@10.0.0.2/league"),
          QStringLiteral("postgresql://room1@10.0.0.2/league?password=Xyzzy42")}) {
        QProcess game;
        game.setProcessEnvironment(environment);
        game.setProcessChannelMode(QProcess::MergedChannels);
        game.start(QStringLiteral(AVILUMA_GAME_PROGRAM),
                   {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--class-server"), connection,
                    QStringLiteral("--class"), QStringLiteral("3班"), QStringLiteral("--lang"),
                    QStringLiteral("en")});
        ASSERT_TRUE(game.waitForFinished(10000));
        EXPECT_EQ(game.exitCode(), 2) << qPrintable(connection);
        EXPECT_TRUE(game.readAll().contains("~/.pgpass")) << qPrintable(connection);
    }
    QDirIterator files(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("Xyzzy42")) << qPrintable(file.fileName());
    }
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("Data/class.cfg"))));
}

// A --lang that names no language is told, with what was given, before anything starts.
TEST(GameProgram, AnUnknownLanguageIsToldAndNothingStarts) {
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")); // it would start
    environment.insert(QStringLiteral("HOME"), data.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // the terminal's words
    QProcess game;
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.start(QStringLiteral(AVILUMA_GAME_PROGRAM),
               {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--lang"), QStringLiteral("fr")});
    ASSERT_TRUE(game.waitForFinished(10000));
    EXPECT_EQ(game.exitCode(), 2);
    EXPECT_TRUE(game.readAll().contains("aviluma: unknown language \"fr\": --lang takes zh or en."));
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
