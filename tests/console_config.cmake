# The configuration pages: navigators, grids, the tank-gauge editors and the pages of the
# main window, on SQLite and on the private PostgreSQL server of the test run.
telvo_add_test(console_config_tests
  SOURCES console_dm/BaseDePrueba.h console_dm/BaseDePrueba.cpp
          console_config/Interaccion.h
          console_config/test_NavegadorDatos.cpp
          console_config/test_RejillaDatos.cpp
          console_config/test_UFConfiguradorTelvoU_Configuracion.cpp
  LIBS telvo_console telvo_resources telvo_dobles Qt6::Sql Qt6::Test)
