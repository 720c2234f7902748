telvo_add_test(console_service_tests
  SOURCES console_service/ConsolaServicio.h
          console_service/test_UFConfiguradorTelvoU_Servicio.cpp
          console_service/test_UFConfiguradorTelvoU_Desbloqueo.cpp
  LIBS telvo_console telvo_resources Qt6::Sql)
