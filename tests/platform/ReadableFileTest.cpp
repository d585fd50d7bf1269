// Opening files only to read them: a regular file opens, anything else
// under the name is refused at once, never waited on.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "PipeReaderWatch.h"
#include "TempDir.h"
#include "platform/ReadableFile.h"

namespace {

// A listening unix socket bound to path, closed with the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_fd < 0 || path.size() >= sizeof address.sun_path)
            return;
        path.copy(address.sun_path, path.size());
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 1) == 0;
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

} // namespace

TEST(ReadableFile, OnlyARegularFileOpens)
{
    TempDir dir;
    const std::string regular = dir.File("setup.mro");
    std::ofstream(regular) << "bytes";
    const std::string fifo = dir.File("pipe.mro");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.mro");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string socket = dir.File("socket.mro");
    const BoundSocket listening(socket);
    ASSERT_TRUE(listening.Bound());
    const std::string linked = dir.File("link.mro");
    ASSERT_EQ(::symlink(regular.c_str(), linked.c_str()), 0);
    const std::string linkedPipe = dir.File("pipe-link.mro");
    ASSERT_EQ(::symlink(fifo.c_str(), linkedPipe.c_str()), 0);
    // Something opening the pipe to read and waiting there for a writer is
    // let go and seen, so the test fails rather than hangs.
    const PipeReaderWatch watch(fifo);

    struct Case {
        const char* name;
        std::string path;
        int error; // 0: opens
    };
    const Case cases[] = {
        {"regular file", regular, 0},
        {"link to a regular file", linked, 0},
        {"missing", dir.File("missing.mro"), ENOENT},
        {"named pipe", fifo, ENXIO},
        {"link to a named pipe", linkedPipe, ENXIO},
        {"folder", folder, EISDIR},
        {"character device", "/dev/null", ENXIO},
        {"unix socket", socket, ENXIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat info {};
        errno = 0;
        const int fd = OpenReadableFile(c.path, &info);
        const int error = errno;
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, c.error) << std::strerror(error);
            if (fd >= 0)
                ::close(fd);
            errno = 0;
            std::FILE* stream = OpenReadableFileStream(c.path);
            EXPECT_EQ(stream, nullptr);
            EXPECT_EQ(errno, c.error);
            if (stream)
                std::fclose(stream);
            continue;
        }
        ASSERT_GE(fd, 0) << std::strerror(error);
        // Reads wait as reads of a file do; the descriptor does not leak
        // into programs started later.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 5);
        char bytes[8] = {};
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
        EXPECT_STREQ(bytes, "bytes");
        ::close(fd);
        std::FILE* stream = OpenReadableFileStream(c.path);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 5u);
        std::fclose(stream);
    }
    EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened and waited on";

    // Inside a folder with O_NOFOLLOW a link is refused, a file opens.
    const int folderFd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    errno = 0;
    EXPECT_EQ(OpenReadableFileAt(folderFd, "link.mro", O_NOFOLLOW), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(OpenReadableFileAt(folderFd, "pipe.mro", O_NOFOLLOW), -1);
    EXPECT_EQ(errno, ENXIO);
    const int fd = OpenReadableFileAt(folderFd, "setup.mro", O_NOFOLLOW);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
    ::close(folderFd);
}
