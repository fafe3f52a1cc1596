IN;DT#;LBABC#LBone
two