target_link_libraries(${bench_name} PRIVATE gameserver)
