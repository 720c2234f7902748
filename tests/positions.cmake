telvo_add_test(positions_tests
  SOURCES positions/test_UPosCarga.cpp positions/test_EnablerConst.cpp
  LIBS telvo_positions)
