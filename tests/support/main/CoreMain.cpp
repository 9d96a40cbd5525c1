#include "OrvaneTest.h"

int main(int argc, char** argv)
{
    return runTestBinary(argc, argv, [] { return RUN_ALL_TESTS(); });
}
