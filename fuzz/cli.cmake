# vd4's formats: the JSON reader of make, the JSON and CSV writers, the names of check.
vendrisa_strumenta_per_fuzz(vendrisa_cli_core)
vendrisa_bersaglio_fuzz(fuzz_json_scheda vendrisa_cli_core)
vendrisa_bersaglio_fuzz(fuzz_scrittori vendrisa_cli_core)
