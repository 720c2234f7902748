# 100,000 pump-state changes through the main window into its log, against a bare list box.
telvo_add_bench(console_window SOURCES console_window/bench_UFConfiguradorTelvoU.cpp LIBS telvo_console)
