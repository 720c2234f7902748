telvo_add_test(console_window_tests
  SOURCES console_window/test_UFConfiguradorTelvoU.cpp
  LIBS telvo_console telvo_dobles)
