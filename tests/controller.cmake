telvo_add_test(controller_tests
  SOURCES controller/test_Currency.cpp controller/test_Variante.cpp controller/test_EnbPumpX.cpp
          controller/test_ControladorSimulado.cpp controller/test_BaseDatosDemo.cpp
          controller/test_FSimulador.cpp controller/test_ControladorSimuladoConexion.cpp
  LIBS telvo_controller telvo_support telvo_dobles)
