// The memory the process may still take: each source read from files of
// the test's own, the least of them kept, "max" and v1's near-2^63 taken
// as no limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>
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

const double unbounded = std::numeric_limits<double>::infinity();

// The files a case writes (name under the test's folder, text) and the
// bytes available_memory_bytes must then report.
struct MemoryCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    double expected;
};

void PrintTo(const MemoryCase& memory_case, std::ostream* out) {
    *out << memory_case.name;
}

class AvailableMemory : public MemoryFiles,
                        public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(AvailableMemory, IsTheLeastOfTheSources) {
    for (const auto& [name, text] : GetParam().files) {
        write(name, text);
    }
    EXPECT_EQ(available_memory_bytes(sources_), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AvailableMemory,
    ::testing::Values(
        MemoryCase{
            "MeminfoAloneGivesMemAvailable", {{"/meminfo", meminfo_text}}, 8000000.0 * 1024},
        MemoryCase{"NothingKnownIsUnbounded", {}, unbounded},
        MemoryCase{"CgroupV2LimitLessUsageWins",
                   {{"/meminfo", meminfo_text},
                    {"/v2/memory.max", "1073741824\n"},
                    {"/v2/memory.current", "73741824\n"}},
                   1e9},
        MemoryCase{"CgroupV2MaxMeansNoLimit",
                   {{"/meminfo", meminfo_text},
                    {"/v2/memory.max", "max\n"},
                    {"/v2/memory.current", "5\n"}},
                   8000000.0 * 1024},
        MemoryCase{"CgroupV1LimitLessUsageWins",
                   {{"/meminfo", meminfo_text},
                    {"/v1/memory.limit_in_bytes", "2000000000\n"},
                    {"/v1/memory.usage_in_bytes", "500000000\n"}},
                   1.5e9},
        MemoryCase{"CgroupV1UnlimitedIsIgnored",
                   {{"/meminfo", meminfo_text},
                    {"/v1/memory.limit_in_bytes", "9223372036854771712\n"},
                    {"/v1/memory.usage_in_bytes", "500000000\n"}},
                   8000000.0 * 1024},
        // Without MemAvailable below it, the near-2^63 limit must still read as none.
        MemoryCase{"CgroupV1UnlimitedAloneIsUnbounded",
                   {{"/v1/memory.limit_in_bytes", "9223372036854771712\n"},
                    {"/v1/memory.usage_in_bytes", "500000000\n"}},
                   unbounded},
        MemoryCase{"UsageAboveLimitLeavesNothing",
                   {{"/v2/memory.max", "1000\n"}, {"/v2/memory.current", "5000\n"}},
                   0.0}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

}  // namespace
