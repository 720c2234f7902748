telvo_add_test(positions_tests
  SOURCES positions/test_UPosCarga.cpp positions/test_UImagenes.cpp positions/test_EnablerConst.cpp
          positions/test_UFPosCargaEnabler.cpp positions/ImprimeQt.h
  LIBS telvo_positions telvo_dobles)
