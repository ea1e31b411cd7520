// Data sources that are no regular file: the window thread never waits on
// them, and what cannot be read is refused.
#include "DataSourceFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace quillon {
namespace {

TEST(DataSourceFile, NeitherAFifoNorAFolderHoldsTheWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // A FIFO without a writer: opened and read at once, empty.
    DataSourceFile pipe(fifo);
    ASSERT_EQ(pipe.error(), 0);
    DataSourceFile::Content content{"stale", true};
    EXPECT_EQ(pipe.read(content), 0);
    EXPECT_EQ(content.text, "");
    EXPECT_FALSE(content.cut);

    DataSourceFile folder(dir.path().toStdString());
    EXPECT_EQ(folder.read(content), EISDIR);

    DataSourceFile missing(dir.filePath(QStringLiteral("missing")).toStdString());
    EXPECT_EQ(missing.error(), ENOENT);
    EXPECT_EQ(missing.read(content), ENOENT);
}

}  // namespace
}  // namespace quillon
