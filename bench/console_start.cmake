# Start-up to a shown console with 64 pumps, against the same work done bare.
telvo_add_bench(console_start SOURCES console_start/bench_Arranque.cpp LIBS telvo_console telvo_resources Qt6::Sql)
