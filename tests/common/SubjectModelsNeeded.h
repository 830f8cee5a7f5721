#pragma once
// A build configured with -DVANTREL_MODELS=OFF has no subject models: a test that needs them
// skips itself there, saying why. In the default build a missing model fails the test instead.
#include <gtest/gtest.h>

#define VANTREL_SKIP_WITHOUT_SUBJECT_MODELS()                                                   \
    if (VANTREL_TEST_WITH_MODELS) {                                                              \
    } else                                                                                       \
        GTEST_SKIP() << "built without the subject models (-DVANTREL_MODELS=OFF)"
