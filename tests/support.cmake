telvo_add_test(support_tests
  SOURCES support/test_UtilStr.cpp support/test_utilClk.cpp support/test_UtilLog.cpp
          support/test_UtilAutorizaciones.cpp support/test_UtilWin.cpp
          support/test_UServiceControlMgr.cpp
  LIBS telvo_support telvo_dobles_platform Qt6::Test)
