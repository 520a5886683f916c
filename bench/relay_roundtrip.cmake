target_link_libraries(${bench_name} PRIVATE sfs2x gameserver)
