// Replacing the output text file (the File output's 5,703-byte line) as the
// program's timer does every 2 s, here back to back: the time each
// replacement holds the calling (GUI) thread. Count the syncs with strace:
//
//   strace -f -c -e trace=fdatasync,fsync file_bench --dir=DIR [--writes=N]
//
// On a slow disk (an ext4 image on a loop device throttled with a cgroup's
// blkio.throttle.write_iops_device) the time per replacement is about the
// time of its syncs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../bench_args.h"
#include "display/output_file.h"

using namespace orvane;

int main(int argc, char** argv)
{
    bench::CommandLine args(argc, argv, "[--dir=DIR] [--writes=N]     (default: the temporary folder, 20)");
    const std::optional<QByteArray> dirArgument = args.Value("dir");
    const int writes = args.Int("writes", 20);
    args.RefuseTheRest();
    QCoreApplication app(argc, argv);
    const QString dir = dirArgument ? QString::fromLocal8Bit(*dirArgument) : QDir::tempPath();
    const QString path = QDir(dir).filePath(QStringLiteral("board.txt"));
    const QByteArray content = '\x02' + QByteArray(5699, ' ') + "\x03\r\n";
    std::vector<double> ms;
    for (int i = 0; i < writes; ++i) {
        QElapsedTimer t;
        t.start();
        ReplaceOutputFile(path, content, WholeFileOptions {});
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("file_bench: %d replacements of %s: min %.1f  median %.1f  max %.1f ms\n", writes,
        qPrintable(path), ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
