// The main function of a folder's test program: "<folder>_tests <test>
// [Qt Test options]" runs one registered test class, named by its file stem
// (tst_topic) or its class name; without a name it lists them.
#include "runner/TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RegisteredTest
{
    std::string stem;
    std::string className;
    TestRegistry::MainFunction main;
};

// Filled while static objects are made, before main; a function-local
// object, so it exists whichever file registers first.
std::vector<RegisteredTest> &registry()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

std::string stemOf(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int listTests(const char *program)
{
    std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:\n", program);
    for (const RegisteredTest &test : registry())
        std::fprintf(stderr, "  %s (%s)\n", test.stem.c_str(), test.className.c_str());
    return 2;
}

} // namespace

bool TestRegistry::add(const char *sourcePath, const char *className, MainFunction main)
{
    const std::string stem = stemOf(sourcePath);
    for (const RegisteredTest &test : registry()) {
        // Two classes under one name would leave one of them never run.
        if (test.stem == stem || test.className == className) {
            std::fprintf(stderr, "test %s (%s) is registered twice\n", stem.c_str(), className);
            std::abort();
        }
    }
    registry().push_back({stem, className, main});
    return true;
}

int main(int argc, char *argv[])
{
    if (argc < 2 || argv[1][0] == '-')
        return listTests(argv[0]);
    for (const RegisteredTest &test : registry()) {
        if (test.stem != argv[1] && test.className != argv[1])
            continue;
        // The class sees the program name it had as a program of its own
        // ("<folder>_tst_topic" beside this one): Qt derives the
        // application name from it, and with it the default names of
        // temporary files and settings.
        std::string program = argv[0];
        const std::string::size_type suffix = program.rfind("tests");
        if (suffix != std::string::npos && suffix + 5 == program.size())
            program.replace(suffix, 5, test.stem);
        std::vector<char *> arguments{&program[0]};
        for (int i = 2; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        return test.main(argc - 1, arguments.data());
    }
    std::fprintf(stderr, "no test named %s\n", argv[1]);
    return listTests(argv[0]);
}
