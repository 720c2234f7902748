telvo_add_test(support_tests SOURCES support/test_smoke.cpp LIBS telvo_support)
