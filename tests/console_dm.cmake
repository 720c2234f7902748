# The data module and start-up; the database tests run on SQLite and on the private
# PostgreSQL server that tests/pg/start.sh starts for the run.
telvo_add_test(console_dm_tests
  SOURCES console_dm/BaseDePrueba.h console_dm/BaseDePrueba.cpp
          console_dm/test_DMEnabler.cpp console_dm/test_TablaDatos.cpp
          console_dm/test_Arranque.cpp console_dm/test_UAjustesBD.cpp
  LIBS telvo_console telvo_resources Qt6::Sql Qt6::Test)
