# Opening the data module over a large station, against a plain read of the same rows.
telvo_add_bench(console_dm SOURCES console_dm/bench_DMEnabler.cpp LIBS telvo_console telvo_resources Qt6::Sql)
