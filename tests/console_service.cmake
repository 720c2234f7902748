# The service monitor, the pump profile switches and the unblock procedure, on the console
# over the simulated controller; the fresh database of each test comes from console_dm.
telvo_add_test(console_service_tests
  SOURCES console_service/ConsolaServicio.h
          console_service/test_UFConfiguradorTelvoU_Servicio.cpp
          console_service/test_UFConfiguradorTelvoU_Desbloqueo.cpp
          console_dm/BaseDePrueba.h console_dm/BaseDePrueba.cpp
  LIBS telvo_console telvo_resources telvo_dobles Qt6::Sql)
