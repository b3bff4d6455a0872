#pragma once

// The test classes of one folder share one program ("<folder>_tests"): one
// link and one moc run per folder instead of one per class. Every test file
// keeps its QTEST_MAIN, QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN line; this
// header comes first in every test file (through the shared precompiled
// header) and turns that line into an entry of the program's registry
// holding the very main function Qt Test would have written. CTest runs one
// class per process as "<folder>_tests tst_<topic> [Qt Test options]", so a
// class starts exactly as its own program did: its own application object,
// its own arguments, its own name.
#include <QtTest/QtTest>

namespace TestRegistry {

using MainFunction = int (*)(int argc, char *argv[]);

// Records the test of the file at sourcePath under the file's stem
// ("tst_topic") and its class name; the result only serves to run this
// before main.
bool add(const char *sourcePath, const char *className, MainFunction main);

} // namespace TestRegistry

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

// The names carry the class name: test files of a folder may share one
// translation unit in a unity build.
#define VIDRAX_REGISTER_TEST(TestObject, body)                                                          \
    namespace {                                                                                         \
    int registeredMain_##TestObject(int argc, char *argv[]) { body }                                    \
    const bool registered_##TestObject = TestRegistry::add(__FILE__, #TestObject, registeredMain_##TestObject); \
    }

#define QTEST_MAIN(TestObject) VIDRAX_REGISTER_TEST(TestObject, QTEST_MAIN_IMPL(TestObject))

#define QTEST_GUILESS_MAIN(TestObject)                                                                  \
    VIDRAX_REGISTER_TEST(TestObject,                                                                    \
                         TESTLIB_SELFCOVERAGE_START(#TestObject)                                        \
                         QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();             \
                         QCoreApplication app(argc, argv);                                              \
                         app.setAttribute(Qt::AA_Use96Dpi, true);                                       \
                         TestObject tc;                                                                 \
                         QTEST_SET_MAIN_SOURCE_PATH                                                     \
                         return QTest::qExec(&tc, argc, argv);)

#define QTEST_APPLESS_MAIN(TestObject)                                                                  \
    VIDRAX_REGISTER_TEST(TestObject,                                                                    \
                         TESTLIB_SELFCOVERAGE_START(TestObject)                                         \
                         TestObject tc;                                                                 \
                         QTEST_SET_MAIN_SOURCE_PATH                                                     \
                         return QTest::qExec(&tc, argc, argv);)
