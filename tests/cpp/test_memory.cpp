// The memory the process may still take: each source read from files of
// the test's own, the least of them kept, "max" and v1's near-2^63 taken
// as no limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "memory/memory.hpp"

namespace {

using netstrain::available_memory_bytes;
using netstrain::MemorySources;

class MemoryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/netstrain-memory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        sources_.meminfo = dir_ + "/meminfo";
        sources_.cgroup_v2 = dir_ + "/v2";
        sources_.cgroup_v1 = dir_ + "/v1";
        sources_.address_space_limit = false;
        mkdir_((dir_ + "/v2").c_str());
        mkdir_((dir_ + "/v1").c_str());
    }
    void TearDown() override {
        for (const char* name : {"/meminfo", "/v2/memory.max", "/v2/memory.current",
                                 "/v1/memory.limit_in_bytes", "/v1/memory.usage_in_bytes"}) {
            std::remove((dir_ + name).c_str());
        }
        rmdir((dir_ + "/v2").c_str());
        rmdir((dir_ + "/v1").c_str());
        rmdir(dir_.c_str());
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + name) << text;
    }
    static void mkdir_(const char* path) { ASSERT_EQ(::mkdir(path, 0700), 0); }

    std::string dir_;
    MemorySources sources_;
};

const char* const meminfo_text =
    "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
    "MemAvailable:    8000000 kB\nBuffers:          100 kB\n";

TEST_F(MemoryFiles, MeminfoAloneGivesMemAvailable) {
    write("/meminfo", meminfo_text);
    EXPECT_EQ(available_memory_bytes(sources_), 8000000.0 * 1024);
}

TEST_F(MemoryFiles, NothingKnownIsUnbounded) {
    EXPECT_TRUE(std::isinf(available_memory_bytes(sources_)));
}

TEST_F(MemoryFiles, CgroupV2LimitLessUsageWins) {
    write("/meminfo", meminfo_text);
    write("/v2/memory.max", "1073741824\n");
    write("/v2/memory.current", "73741824\n");
    EXPECT_EQ(available_memory_bytes(sources_), 1e9);
}

TEST_F(MemoryFiles, CgroupV2MaxMeansNoLimit) {
    write("/meminfo", meminfo_text);
    write("/v2/memory.max", "max\n");
    write("/v2/memory.current", "5\n");
    EXPECT_EQ(available_memory_bytes(sources_), 8000000.0 * 1024);
}

TEST_F(MemoryFiles, CgroupV1LimitLessUsageWins) {
    write("/meminfo", meminfo_text);
    write("/v1/memory.limit_in_bytes", "2000000000\n");
    write("/v1/memory.usage_in_bytes", "500000000\n");
    EXPECT_EQ(available_memory_bytes(sources_), 1.5e9);
}

TEST_F(MemoryFiles, CgroupV1UnlimitedIsIgnored) {
    write("/meminfo", meminfo_text);
    write("/v1/memory.limit_in_bytes", "9223372036854771712\n");
    write("/v1/memory.usage_in_bytes", "500000000\n");
    EXPECT_EQ(available_memory_bytes(sources_), 8000000.0 * 1024);
}

TEST_F(MemoryFiles, UsageAboveLimitLeavesNothing) {
    write("/v2/memory.max", "1000\n");
    write("/v2/memory.current", "5000\n");
    EXPECT_EQ(available_memory_bytes(sources_), 0.0);
}

}  // namespace
