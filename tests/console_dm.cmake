# The data module and start-up; the database tests run on SQLite and on the private
# PostgreSQL server that tests/pg/start.sh starts for the run.
telvo_add_test(console_dm_tests
  SOURCES console_dm/BaseDePrueba.h console_dm/BaseDePrueba.cpp console_dm/RolDePrueba.h
          console_dm/test_DMEnabler.cpp console_dm/test_TablaDatos.cpp
          console_dm/test_EscritorDatos.cpp
          console_dm/test_Arranque.cpp console_dm/test_UAjustesBD.cpp
          console_dm/test_BaseEmbebida.cpp console_dm/test_CadenaOdbc.cpp
          console_dm/test_Reconexion.cpp
  LIBS telvo_console telvo_resources telvo_dobles Qt6::Sql Qt6::Test)
# The reconnect tests stop and start a server of their own with these scripts.
target_compile_definitions(console_dm_tests PRIVATE TELVO_DIR_PG="${CMAKE_CURRENT_SOURCE_DIR}/pg")

# Runs the data module in an environment of the keyring tests' choosing.
add_executable(console_dm_clave_hija console_dm/ClaveHija.cpp)
target_link_libraries(console_dm_clave_hija PRIVATE telvo_console telvo_resources)
add_dependencies(console_dm_tests console_dm_clave_hija)
target_compile_definitions(console_dm_tests PRIVATE
  TELVO_CLAVE_HIJA="$<TARGET_FILE:console_dm_clave_hija>"
  TELVO_KEYRING_SCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/keyring")

# The application object is under test here, so this program has its own main.
add_executable(console_app_tests console_dm/test_Aplicacion.cpp)
target_link_libraries(console_app_tests PRIVATE telvo_console GTest::gmock GTest::gtest Qt6::Test)
gtest_discover_tests(console_app_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
