# The card layer: the two card file readers, the Windows-1252 conversion, the masked fields.
vendrisa_strumenta_per_fuzz(vendrisa_card)
vendrisa_bersaglio_fuzz(fuzz_leggi_scheda vendrisa_card)
vendrisa_bersaglio_fuzz(fuzz_cp1252 vendrisa_card)
vendrisa_bersaglio_fuzz(fuzz_maschera vendrisa_card)
